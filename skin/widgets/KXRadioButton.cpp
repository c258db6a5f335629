/*
 * Handles the checking, focus and painting of radio buttons. Checking one runs Changement, which
 * clears its siblings of the same group, moves the tab stop to it and calls OnClick. A focus
 * tracker shared by the buttons remembers which widget had the focus, so that focusInEvent can
 * decide whether arriving on a button should check it. The skinned class adds colours and font,
 * initialised before painting and after a change of parent.
 */
#include "skin/widgets/KXRadioButton.h"

#include "skin/widgets/KXbsUtils.h"

#include <QApplication>
#include <QPainter>
#include <typeinfo>

namespace orv {

namespace {

// The control that has the focus, kept as the toolkit announces its changes: when a radio button
// receives the focus, the announcement has not come yet, so this is the one that lost it.
QPointer<QWidget> GFocusPrecedent;

void SuivreFocus()
{
    static bool suivi = false;
    // With no application object yet, the flag stays false and the next button built tries again;
    // once connected, later buttons add no second connection.
    if (suivi || !qApp)
        return;
    suivi = true;
    // Takes the current focus as a starting point, since the signal reports later changes alone.
    GFocusPrecedent = QApplication::focusWidget();
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* ANouveau) { GFocusPrecedent = ANouveau; });
}

} // namespace

TKXCustomRadioButton::TKXCustomRadioButton(QWidget* AParent) : TKXCustomCBRB(AParent)
{
    SuivreFocus();
    AjusterTaille();
}

void TKXCustomRadioButton::Changement()
{
    // An unchecked button stops here, so clearing a sibling does not send it round the group again
    // or call its OnClick from here.
    if (!Checked())
        return;
    setFocusPolicy(Qt::StrongFocus);
    if (parentWidget())
        for (QObject* o : parentWidget()->children())
            if (auto* r = dynamic_cast<TKXCustomRadioButton*>(o); r && r != this && r->FGroupeIndex == FGroupeIndex) {
                r->SetChecked(false);
                // Only the checked one of a group is reached by Tab.
                r->setFocusPolicy(Qt::NoFocus);
            }
    // Called last, when the siblings are already cleared and the handler sees one checked button
    // in the group.
    if (OnClick)
        OnClick(this);
}

void TKXCustomRadioButton::Basculer()
{
    // A checked radio button stays checked when activated again; it is cleared by checking another
    // of its group.
    if (State() != TCheckBoxState::cbChecked)
        SetChecked(true);
    update();
}

TTailleControle TKXCustomRadioButton::TailleAuto() const
{
    return TailleAutoRadio(MesuresLegende(LargeurRetourRadio(width(), FDiametre)), WordWrap(), width(), FDiametre);
}

void TKXCustomRadioButton::focusInEvent(QFocusEvent* AEvent)
{
    TKXCustomCBRB::focusInEvent(AEvent);
    // Moving onto it from another control checks it, except from a plain radio button of this
    // class (arrowing between them), as the class name test did.
    QWidget* precedent = GFocusPrecedent;
    // The null test comes first, as typeid on a null pointer's target throws. The type must match
    // exactly: a TKXSkinRadioButton does not count, so moving from one skinned button to another
    // does click.
    const bool radioExact = precedent && typeid(*precedent) == typeid(TKXCustomRadioButton);
    if (precedent != this && !radioExact)
        Click();
}

void TKXCustomRadioButton::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const bool actif = isEnabled();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in this inner block so that it has finished with the image before the
        // image is copied to the widget.
        QPainter p(&image);
        p.setFont(font());
        const QFontMetrics fm(font());
        const int h = fm.height();
        const int a = HautCase(h, FDiametre);
        const TMesuresLegende m = MesuresLegende(LargeurRetourRadio(width(), FDiametre));
        const int hauteurLegende = WordWrap() ? std::max(m.HauteurMesuree, h) : h;
        const int largeurLegende = WordWrap() ? LargeurRetourRadio(width(), FDiametre) : m.LargeurLigne;
        const int e = std::max(FDiametre, hauteurLegende + 2) + 4;
        const int n = largeurLegende + FDiametre + 12;
        PeindreFond(p);
        const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
        const int x = droiteAGauche ? width() - FDiametre - 1 : 1;
        p.setPen(VersQColor(actif ? FCouleurCadre : FCouleurDesactive));
        if (SourisEnfoncee())
            p.setBrush(VersQColor(FCouleurEnfonce));
        else if (actif)
            p.setBrush(VersQColor(FCouleurFond));
        else
            p.setBrush(Qt::NoBrush);
        // The outline adds one pixel to the rectangle, hence the -1: a diameter of 11 gives a
        // 10-pixel rectangle and an 11-pixel circle.
        p.drawEllipse(QRect(x, a, FDiametre - 1, FDiametre - 1));
        if (State() == TCheckBoxState::cbChecked) {
            // Centres the dot: (11 - 5) / 2 = 3, so it covers pixels 3 to 7 of 0 to 10.
            const int d = (FDiametre - FDiametrePoint) / 2;
            const QColor couleur = VersQColor(actif ? FCouleurCoche : FCouleurDesactive);
            p.setPen(couleur);
            p.setBrush(couleur);
            p.drawEllipse(QRect(x + d, a + d, FDiametrePoint - 1, FDiametrePoint - 1));
        }
        DessinerLegende(p, FDiametre, hauteurLegende, droiteAGauche ? FCouleurDesactive : FCouleurCadre);
        if (AfficherFocus()) {
            const int haut = height() < e ? 1 : (height() - e) / 2 + 2;
            const int bas = height() < e ? height() - 1 : (height() + e) / 2 - 2;
            // The two directions mirror each other. With a width of 100 and n = 83, left to right
            // spans columns 0 to 77 and right to left 22 to 99. A widget narrower than n limits
            // the frame to its own width.
            const QRect cadre =
                droiteAGauche ? QRect(QPoint(width() - std::min(n, width()) + 5, haut), QPoint(width() - 1, bas - 1))
                              : QRect(QPoint(0, haut), QPoint(std::min(n, width()) - 6, bas - 1));
            DessinerCadrePointille(p, cadre, clBlack, false);
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

TKXSkinRadioButton::TKXSkinRadioButton(QWidget* AParent) : TKXCustomRadioButton(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { AppliquerSkin(*ASkin, GetUseSkinFont(), 0); });
}

void TKXSkinRadioButton::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    TKXCustomRadioButton::paintEvent(AEvent);
}

void TKXSkinRadioButton::changeEvent(QEvent* AEvent)
{
    TKXCustomRadioButton::changeEvent(AEvent);
    // A new parent is a second occasion to initialise the skin, without waiting for a paint.
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
