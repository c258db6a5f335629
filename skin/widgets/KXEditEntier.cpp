/*
 * Line edit over an integer rule object, FRegle. A typed character is tested before it goes in;
 * other changes reach the rule through textChanged, and the rule may hand back a replacement text.
 * Leaving the edit rewrites the text from the stored value. What the class itself writes goes
 * through EcrireTexte, whose flag keeps it from being taken for input.
 */
#include "skin/widgets/KXEditEntier.h"

#include <QApplication>
#include <QKeyEvent>

namespace orv {

TKXEditEntier::TKXEditEntier(QWidget* AParent) : QLineEdit(AParent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& ATexte) { Changement(ATexte); });
}

void TKXEditEntier::EcrireTexte(const QString& ATexte)
{
    // setText emits textChanged before it returns, so the flag must be up around it or Changement
    // would feed this text to the rule.
    FMiseAJourInterne = true;
    setText(ATexte);
    FMiseAJourInterne = false;
}

void TKXEditEntier::SetValeur(int AValeur)
{
    FRegle.Valeur = AValeur;
    EcrireTexte(QString::number(AValeur));
}

void TKXEditEntier::AfficherIndefini(const QString& ATexte)
{
    if (!ATexte.isEmpty())
        FRegle.TexteIndefini = ATexte;
    FRegle.Valeur = 0;
    EcrireTexte(FRegle.TexteIndefini);
}

void TKXEditEntier::Changement(const QString& ATexte)
{
    if (FMiseAJourInterne)
        return;
    if (const std::optional<QString> remplace = FRegle.Changement(ATexte))
        EcrireTexte(*remplace);
}

void TKXEditEntier::keyPressEvent(QKeyEvent* AEvent)
{
    const QString t = AEvent->text();
    if (t.size() == 1 && t[0].isPrint() && !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // With "2" selected in "123" and "7" typed, horsSelection is "13", debut 1 and resultat
        // "173".
        QString horsSelection = text();
        int debut = cursorPosition();
        if (hasSelectedText()) {
            debut = selectionStart();
            horsSelection.remove(debut, selectedText().size());
        }
        const QString resultat = QString(horsSelection).insert(debut, t[0]);
        if (!FRegle.FrappeAutorisee(t[0], horsSelection, resultat)) {
            QApplication::beep();
            AEvent->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(AEvent);
}

void TKXEditEntier::focusOutEvent(QFocusEvent* AEvent)
{
    // The undefined text has no number to show, so it is left as it stands.
    if (!EstIndefini())
        EcrireTexte(QString::number(FRegle.Valeur));
    QLineEdit::focusOutEvent(AEvent);
}

bool TKXEditEntier::event(QEvent* AEvent)
{
    // Tab, Enter, Escape and the arrows are the edit's: the form does not move on with them.
    if (AEvent->type() == QEvent::ShortcutOverride || AEvent->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        // QWidget::event would move the focus on these two keys, so they go straight to
        // keyPressEvent.
        if (AEvent->type() == QEvent::KeyPress && (k == Qt::Key_Tab || k == Qt::Key_Backtab)) {
            keyPressEvent(static_cast<QKeyEvent*>(AEvent));
            return true;
        }
    }
    return QLineEdit::event(AEvent);
}

} // namespace orv
