/*
 * Implements a self-painted check box with optional third, grayed state, built on a base class
 * that holds what does not depend on the mark's shape: caption, colours, focus and input. Mouse,
 * keyboard and accelerator all end in Click, which calls Basculer; the check box picks the next
 * state there and SetState stores it and notifies OnClick. Caption, font and wrapping changes go
 * through AjusterTaille, which asks the subclass for a size. The skinned variant takes its colours
 * and font from the skin data, then uses the same painting.
 */
#include "skin/widgets/KXCheckBox.h"

#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

namespace {

QFont PoliceArial8()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

} // namespace

// Copies the skin's font and text colour onto a control, setting each only when it differs. An
// unchanged setFont or setPalette is thus skipped, which matters because a font change makes these
// controls measure themselves again.
void AppliquerPoliceSkin(QWidget& AControle, TKXbsSkinData& ASkin, int AIndex)
{
    const TPoliceSkin& police = ASkin.GetPolice(AIndex);
    QFont f = AControle.font();
    if (f.family() != police.Police.family())
        f.setFamily(police.Police.family());
    // QFont gives a point size of -1 when the font was sized in pixels; the control then keeps its
    // own size.
    if (f.pointSize() != police.Police.pointSize() && police.Police.pointSize() > 0)
        f.setPointSize(police.Police.pointSize());
    f.setBold(police.Police.bold());
    f.setItalic(police.Police.italic());
    f.setUnderline(police.Police.underline());
    f.setStrikeOut(police.Police.strikeOut());
    if (f != AControle.font())
        AControle.setFont(f);
    // The caption is drawn with the palette's WindowText colour while enabled, so this is how the
    // skin's text colour reaches it.
    QPalette p = AControle.palette();
    if (p.color(QPalette::WindowText) != VersQColor(police.Couleur)) {
        p.setColor(QPalette::WindowText, VersQColor(police.Couleur));
        AControle.setPalette(p);
    }
}

TKXCustomCBRB::TKXCustomCBRB(QWidget* AParent) : QWidget(AParent)
{
    // A tab stop; the parent's colour shows unless one is set.
    setFocusPolicy(Qt::StrongFocus);
    setFont(PoliceArial8());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    resize(93, 17);
    // Cleared last: AjusterTaille returns early while it is set, so the font change above cannot
    // ask for a size that the subclass, not yet constructed, has to supply.
    FEnCreation = false;
}

void TKXCustomCBRB::SetCaption(const QString& ACaption)
{
    if (ACaption == FCaption)
        return;
    FCaption = ACaption;
    MAJRaccourci();
    AjusterTaille();
    update();
}

void TKXCustomCBRB::MAJRaccourci()
{
    MAJRaccourciLegende(*this, FRaccourci, FCaption, [this] { ToucheAccelerateur(); });
}

// Focus moves before the click, so a handler run by Click already finds this control focused. A
// disabled control answers false and does nothing.
bool TKXCustomCBRB::ToucheAccelerateur()
{
    if (!isEnabled())
        return false;
    if (focusPolicy() != Qt::NoFocus && isVisibleTo(window()))
        setFocus(Qt::ShortcutFocusReason);
    Click();
    return true;
}

// Notifies even when the state is unchanged, unlike SetChecked. Grayed counts as not checked:
// FChecked becomes false.
void TKXCustomCBRB::SetState(TCheckBoxState AValue)
{
    FState = AValue;
    FChecked = AValue == TCheckBoxState::cbChecked;
    update();
    Changement();
}

void TKXCustomCBRB::SetChecked(bool AValue)
{
    // Grayed also holds FChecked false, so comparing the flag alone would make SetChecked(false)
    // do nothing on a grayed box; the second test lets it become unchecked.
    if (AValue == FChecked && FState != TCheckBoxState::cbGrayed)
        return;
    FChecked = AValue;
    FState = AValue ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    update();
    Changement();
}

// Same change as SetChecked but without Changement, so code can load a value without running the
// OnClick handler.
void TKXCustomCBRB::SetCheckedSansClic(bool AValue)
{
    if (AValue == FChecked && FState != TCheckBoxState::cbGrayed)
        return;
    FChecked = AValue;
    FState = AValue ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    update();
}

void TKXCustomCBRB::SetAutoSize(bool AValue)
{
    FAutoSize = AValue;
    AjusterTaille();
}

void TKXCustomCBRB::SetWordWrap(bool AValue)
{
    if (AValue == FWordWrap)
        return;
    FWordWrap = AValue;
    AjusterTaille();
}

void TKXCustomCBRB::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    update();
}

void TKXCustomCBRB::SetColor(std::optional<TColor> AColor)
{
    // An empty optional takes the colour away again: PeindreFond then fills nothing and the parent
    // shows through.
    FColor = AColor;
    update();
}

void TKXCustomCBRB::SetCouleurCoche(TColor AValue)
{
    FCouleurCoche = AValue;
    update();
}

void TKXCustomCBRB::SetCouleurEnfonce(TColor AValue)
{
    FCouleurEnfonce = AValue;
    update();
}

void TKXCustomCBRB::Click()
{
    Basculer();
}

TMesuresLegende TKXCustomCBRB::MesuresLegende(int ALargeurRetour) const
{
    const QFontMetrics fm(font());
    TMesuresLegende m;
    m.HauteurW = fm.height();
    m.Vide = FCaption.isEmpty();
    // The caption as shown: its accelerator marks are not drawn.
    QString visible;
    // A mark is dropped and the character after it kept as is: "&Save" measures as "Save", "A &&
    // B" as "A & B". A lone mark at the very end stays.
    for (qsizetype i = 0; i < FCaption.size(); ++i) {
        if (FCaption[i] == QLatin1Char('&') && i + 1 < FCaption.size())
            ++i;
        visible += FCaption[i];
    }
    m.LargeurLigne = fm.horizontalAdvance(visible);
    // The raw caption is passed because Qt handles the marks itself under TextShowMnemonic. The
    // width is kept at 1 or more for controls narrower than their mark, and 10000 leaves the
    // height unbounded in practice.
    m.HauteurMesuree = fm.boundingRect(QRect(0, 0, std::max(ALargeurRetour, 1), 10000),
                                       Qt::TextWordWrap | Qt::TextShowMnemonic, FCaption)
                           .height();
    return m;
}

void TKXCustomCBRB::AjusterTaille()
{
    if (!FAutoSize || FEnCreation)
        return;
    const TTailleControle t = TailleAuto();
    resize(t.Width, t.Height);
    update();
}

bool TKXCustomCBRB::AfficherFocus() const
{
    return focusPolicy() != Qt::NoFocus && hasFocus();
}

void TKXCustomCBRB::PeindreFond(QPainter& APainter)
{
    // Transparent or taking its parent's colour: the parent shows under it.
    if (!FTransparent && FColor)
        APainter.fillRect(rect(), VersQColor(*FColor));
}

void TKXCustomCBRB::DessinerLegende(QPainter& APainter, int ALargeurMarque, int AHauteurLegende,
                                    TColor ACouleurInactive) const
{
    const int t = HautLegende(height(), AHauteurLegende);
    APainter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : VersQColor(ACouleurInactive));
    const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
    // These corners are inclusive. With a width of 93 and a mark of 13, the text runs from x 19 to
    // 86, or 6 to 73 right-to-left: 68 pixels both ways, the same width less mark less 12 that
    // paintEvent measures with.
    const QRect zone = droiteAGauche ? QRect(QPoint(6, t), QPoint(width() - ALargeurMarque - 7, height() - 2))
                                     : QRect(QPoint(ALargeurMarque + 6, t), QPoint(width() - 7, height() - 2));
    const int flags = Qt::TextShowMnemonic | (FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine) |
                      (droiteAGauche ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    APainter.drawText(zone, flags, FCaption);
}

void TKXCustomCBRB::AppliquerSkin(TKXbsSkinData& ASkin, bool APoliceSkin, int AIndexPolice)
{
    const TJeuxCouleurs& jeu = ASkin.SkinJeuxCouleurs();
    // A control that follows its parent's colour keeps doing so; the skin's light colour is for
    // the others.
    if (!ParentColor())
        SetColor(jeu.CouleurLight);
    FCouleurCoche = jeu.CouleurFoncee;
    if (APoliceSkin)
        AppliquerPoliceSkin(*this, ASkin, AIndexPolice);
    update();
}

void TKXCustomCBRB::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton) {
        FSourisEnfoncee = true;
        if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
            setFocus(Qt::MouseFocusReason);
        update();
    }
    QWidget::mousePressEvent(AEvent);
}

void TKXCustomCBRB::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // A click needs the left button pressed on this control and released inside it; dragging out
    // before releasing cancels it. Read before the pressed flag is cleared below.
    const bool clic =
        AEvent->button() == Qt::LeftButton && FSourisEnfoncee && rect().contains(AEvent->position().toPoint());
    if (AEvent->button() == Qt::LeftButton)
        FSourisEnfoncee = false;
    update();
    QWidget::mouseReleaseEvent(AEvent);
    // Runs last, once the pressed flag is cleared, so a handler that opens a modal dialog does not
    // leave the box drawn as pressed.
    if (clic)
        Click();
}

void TKXCustomCBRB::keyReleaseEvent(QKeyEvent* AEvent)
{
    QWidget::keyReleaseEvent(AEvent);
    const int k = AEvent->key();
    // Holding a key down produces repeated release events too; without the auto-repeat test the
    // box would keep toggling.
    if (ClicParClavier() && !AEvent->isAutoRepeat() &&
        (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && hasFocus() && isEnabled()) {
        update();
        Click();
    }
}

void TKXCustomCBRB::focusInEvent(QFocusEvent* AEvent)
{
    QWidget::focusInEvent(AEvent);
    update();
}

void TKXCustomCBRB::focusOutEvent(QFocusEvent* AEvent)
{
    QWidget::focusOutEvent(AEvent);
    update();
}

void TKXCustomCBRB::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange)
        AjusterTaille();
    else if (AEvent->type() == QEvent::EnabledChange)
        update();
}

TKXCustomCheckBox::TKXCustomCheckBox(QWidget* AParent) : TKXCustomCBRB(AParent)
{
    // First sizing: the base constructor could not do it, since TailleAuto is implemented at this
    // level.
    AjusterTaille();
}

// Reached from SetState and SetChecked as well as from user input, so OnClick also runs when code
// changes the state.
void TKXCustomCheckBox::Changement()
{
    if (OnClick)
        OnClick(this);
}

void TKXCustomCheckBox::Basculer()
{
    if (!isEnabled())
        return;
    SetState(EtatApresClicCase(State(), AllowGrayed()));
    update();
}

TTailleControle TKXCustomCheckBox::TailleAuto() const
{
    const int retour = LargeurRetourCaseACocher(width(), Caption().isEmpty(), FLargeurCase);
    return TailleAutoCaseACocher(MesuresLegende(retour), WordWrap(), width(), FHauteurCase, FLargeurCase);
}

void TKXCustomCheckBox::paintEvent(QPaintEvent*)
{
    if (FEnDessin || width() <= 0 || height() <= 0)
        return;
    // Guards against painting again from within the painting; it must be reset on the way out, or
    // the control would stop drawing.
    FEnDessin = true;
    const bool actif = isEnabled();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the finished image is copied to the widget in one go.
        QPainter p(&image);
        p.setFont(font());
        const QFontMetrics fm(font());
        const int h = fm.height();
        const int a = HautCase(h, FHauteurCase);
        const bool vide = Caption().isEmpty();
        const TMesuresLegende m = MesuresLegende(width() - FLargeurCase - 12);
        const int hauteurLegende = WordWrap() ? std::max(m.HauteurMesuree, h) : h;
        const int largeurLegende = WordWrap() ? width() - FLargeurCase - 12 : m.LargeurLigne;
        // Height and width of the focus frame's area. A 13-pixel box with a 50-pixel caption gives
        // n = 50 + 13 + 14 = 77; without a caption, 13 - 12 + 14 = 15.
        const int e = std::max(FHauteurCase, hauteurLegende + 2) + 4;
        const int n = largeurLegende + FLargeurCase - (vide ? 12 : 0) + 14;
        PeindreFond(p);
        const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
        const int xCase = droiteAGauche ? width() - FLargeurCase - 1 : 1;
        p.setPen(VersQColor(actif ? FCouleurCadre : FCouleurDesactive));
        p.setBrush(Qt::NoBrush);
        // Qt draws a one-pixel outline one pixel larger than the size given, hence the -1 to cover
        // exactly the box; the interior then leaves out a pixel on each side.
        p.drawRect(xCase, a, FLargeurCase - 1, FHauteurCase - 1);
        const QRect interieur(xCase + 1, a + 1, FLargeurCase - 2, FHauteurCase - 2);
        if (SourisEnfoncee())
            p.fillRect(interieur, VersQColor(FCouleurEnfonce));
        else if (actif)
            p.fillRect(interieur, VersQColor(FCouleurFond));
        if (State() != TCheckBoxState::cbUnchecked) {
            // Centres the mark in the box. For a 13-pixel box and a 7-pixel mark, g is 3 + 1 = 4,
            // leaving 3 pixels on each side of a box that starts at x 1.
            const int g = droiteAGauche ? width() - FLargeurCase + (FLargeurCase - FLargeurCoche) / 2 - 1
                                        : (FLargeurCase - FLargeurCoche) / 2 + 1;
            const QRect coche(g, a + (FHauteurCase - FHauteurCoche) / 2, FLargeurCoche, FHauteurCoche);
            const TColor couleur = actif ? FCouleurCoche : FCouleurDesactive;
            if (State() == TCheckBoxState::cbChecked)
                p.fillRect(coche, VersQColor(couleur));
            else {
                // The hatching works on the image itself, so the painter is closed around it.
                // Reopening resets its settings, which is why the font is set again.
                p.end();
                TKXDessinerObjet::DessinerHachures(image, coche, 3, 1, couleur);
                p.begin(&image);
                p.setFont(font());
            }
        }
        DessinerLegende(p, FLargeurCase, hauteurLegende, droiteAGauche ? FCouleurCadre : FCouleurDesactive);
        if (AfficherFocus()) {
            // Centres the frame vertically, or uses nearly the full height when the control is too
            // short. With e = 20 and a height of 30, haut is 7 and bas 23, so the frame covers
            // rows 7 to 22.
            const int haut = height() < e ? 1 : (height() - e) / 2 + 2;
            const int bas = height() < e ? height() - 1 : (height() + e) / 2 - 2;
            const int large = std::min(n, width()) + (vide ? 6 : 0) - 5;
            const QRect cadre =
                droiteAGauche ? QRect(QPoint(width() - std::min(width(), n) + 5, haut), QPoint(width() - 1, bas - 1))
                              : QRect(QPoint(0, haut), QPoint(large - 1, bas - 1));
            DessinerCadrePointille(p, cadre, clBlack, false);
        }
    }
    QPainter(this).drawImage(0, 0, image);
    FEnDessin = false;
}

TKXSkinCheckBox::TKXSkinCheckBox(QWidget* AParent) : TKXCustomCheckBox(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        // Set directly, without its setter: AppliquerSkin ends with an update that covers this
        // colour too.
        FCouleurEnfonce = ASkin->SkinJeuxCouleurs().CouleurMoyen1;
        AppliquerSkin(*ASkin, GetUseSkinFont(), 1);
    });
}

void TKXSkinCheckBox::paintEvent(QPaintEvent* AEvent)
{
    // Comes before the drawing so that colours and font set by the skin are in place when the base
    // class reads them.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomCheckBox::paintEvent(AEvent);
}

void TKXSkinCheckBox::changeEvent(QEvent* AEvent)
{
    TKXCustomCheckBox::changeEvent(AEvent);
    // A new parent prompts the skin check at once instead of leaving it to the next paint.
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
