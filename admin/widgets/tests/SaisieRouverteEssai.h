#pragma once
// Watches a list for the in-place input that opens again after a refusal's box: once ARefus says
// the box was shown and an input is visible, its text is kept and Escape ends it.

#include "lists/widgets/ZubWidgetListe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace orv::essai {

class TSaisieRouverteEssai
{
public:
    TSaisieRouverteEssai(TZubWidgetListe& AGrille, std::function<bool()> ARefus)
    {
        QObject::connect(&FAttente, &QTimer::timeout, [this, &AGrille, refus = std::move(ARefus)] {
            auto* editeur = AGrille.viewport()->findChild<QLineEdit*>();
            if (!refus() || editeur == nullptr || !editeur->isVisible())
                return;
            FAttente.stop();
            Texte = editeur->text();
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editeur, &echap);
        });
        FAttente.start(10);
    }

    // What the input held when it opened again; empty when it did not.
    QString Texte;

private:
    QTimer FAttente;
};

} // namespace orv::essai
