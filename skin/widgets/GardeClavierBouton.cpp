#include "skin/widgets/GardeClavierBouton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace orv {

TGardeClavierBouton::TGardeClavierBouton(QWidget* ABouton, std::function<QWidget*()> ARetour)
    : QObject(ABouton), FBouton(ABouton), FRetour(std::move(ARetour))
{
    FBouton->installEventFilter(this);
    // The Tab keys are seen where they are typed, before the control they reach moves the focus.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TGardeClavierBouton::~TGardeClavierBouton()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TGardeClavierBouton::Voulu(int ARaison) const
{
    switch (ARaison) {
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason: return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        // A control that hides while it has the keys passes them on as a Tab would: only a Tab
        // typed into a control still shown is the person's.
        return FTabulationDepuis && FTabulationDepuis != FBouton && FTabulationDepuis->isVisible();
    default: return FChoisi;
    }
}

void TGardeClavierBouton::Rendre()
{
    QWidget* cible = FRetour ? FRetour() : nullptr;
    if (cible == nullptr || cible == FBouton || !cible->isVisible() || !cible->isEnabled() ||
        cible->window() != FBouton->window())
        cible = FBouton->window();
    FEnRenvoi = true;
    cible->setFocus(Qt::OtherFocusReason);
    FEnRenvoi = false;
}

bool TGardeClavierBouton::eventFilter(QObject* AObjet, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::KeyPress: {
        const int touche = static_cast<QKeyEvent*>(AEvent)->key();
        auto* widget = qobject_cast<QWidget*>(AObjet);
        if ((touche == Qt::Key_Tab || touche == Qt::Key_Backtab) && widget != nullptr &&
            widget == QApplication::focusWidget() && widget->window() == FBouton->window()) {
            FTabulationDepuis = widget;
            QTimer::singleShot(0, this, [this] { FTabulationDepuis.clear(); });
        }
        break;
    }
    case QEvent::FocusIn:
        if (AObjet == FBouton && !FEnRenvoi) {
            if (Voulu(static_cast<QFocusEvent*>(AEvent)->reason())) {
                FChoisi = true;
                break;
            }
            FChoisi = false;
            Rendre();
            return true;
        }
        break;
    case QEvent::FocusOut:
        // The window left with the keys on the button keeps them there; a move inside it ends
        // the choice.
        if (AObjet == FBouton) {
            const Qt::FocusReason raison = static_cast<QFocusEvent*>(AEvent)->reason();
            if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
                FChoisi = false;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(AObjet, AEvent);
}

} // namespace orv
