/*
 * Runs the skinned button, gauge, panel edit, scroll bar and slider, and the Enter and Escape keys
 * of a form. A button keeps its state in flags (down, mouse inside, focus, active) that mouse, key
 * and focus events change and paintEvent turns into colours and a glyph. Mouse, Space, accelerator
 * and dialog keys all end in Click, which may close the dialog and then calls OnClick. Buttons
 * under one parent act together through two separate indexes, one for which are down, the other
 * for their alignment. RecalculerActifs settles which button answers Enter, and the form's event
 * filter offers the buttons the keys its controls left.
 */
#include "skin/widgets/KXbsSkinCtrls.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"
#include "skin/model/UtilitairesCouleur.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsUtils.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStringList>

namespace orv {

namespace {

// The buttons inside AWidget. Our controls carry no meta-object of their own, so findChildren's
// cast would take any widget for a button: each is checked by its real type.
std::vector<TKXbsSkinButton*> BoutonsDe(QWidget* AWidget)
{
    // The search goes down through every level, and a null widget gives an empty list.
    std::vector<TKXbsSkinButton*> boutons;
    if (AWidget)
        for (QWidget* w : AWidget->findChildren<QWidget*>())
            if (auto* b = dynamic_cast<TKXbsSkinButton*>(w))
                boutons.push_back(b);
    return boutons;
}

} // namespace

TKXbsSkinButton::TKXbsSkinButton(QWidget* AParent) : QWidget(AParent), TAvecSkinInformations(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    resize(75, HauteurBoutonCharte);
}

void TKXbsSkinButton::SetCaption(const QString& ACaption)
{
    // An unchanged caption stops here, before the shortcut is rebuilt and the group perhaps moved.
    if (ACaption == FCaption)
        return;
    FCaption = ACaption;
    MAJRaccourci();
    LargeurAutomatique();
    update();
}

void TKXbsSkinButton::MAJRaccourci()
{
    MAJRaccourciLegende(*this, FRaccourci, FCaption, [this] { ToucheAccelerateur(); });
}

bool TKXbsSkinButton::ToucheAccelerateur()
{
    // isVisibleTo asks whether the button is hidden inside its window, so the answer does not
    // depend on the window itself being shown.
    const bool peutFocus = isEnabled() && isVisibleTo(window()) && focusPolicy() != Qt::NoFocus;
    if (!peutFocus || !FCanFocused)
        return false;
    // Focus moves before the click, so the field being left runs its focusOutEvent first. A
    // numeric edit, for one, has then brought its value within bounds by the time OnClick reads
    // it.
    setFocus(Qt::ShortcutFocusReason);
    Click();
    return true;
}

std::vector<TKXbsSkinButton*> TKXbsSkinButton::Freres(bool AMemeGroupeAlignement) const
{
    // The result includes this button itself, and covers direct children of the same parent only.
    // Callers first rule out the "no group" values, 0 for the down group and -1 for the alignment
    // group, since those would match all the ungrouped buttons.
    std::vector<TKXbsSkinButton*> freres;
    if (!parentWidget())
        return freres;
    for (QObject* o : parentWidget()->children())
        if (auto* b = dynamic_cast<TKXbsSkinButton*>(o)) {
            if (AMemeGroupeAlignement ? b->FGroupeAlignementIndex == FGroupeAlignementIndex
                                      : b->FGroupIndex == FGroupIndex)
                freres.push_back(b);
        }
    return freres;
}

void TKXbsSkinButton::SetDown(bool AValue)
{
    FDown = AValue;
    update();
    // Pressing one button of a group releases the others. The nested SetDown(false) goes no
    // further because its own FDown is false. If A is down and B is pressed, B goes down and A
    // comes up, without A's OnClick being called.
    if (FGroupIndex != 0 && FDown && !FAllowAllUp)
        for (TKXbsSkinButton* b : Freres(false))
            if (b != this && b->FDown)
                b->SetDown(false);
}

void TKXbsSkinButton::SetGroupIndex(int AValue)
{
    FGroupIndex = AValue;
    // Group buttons leave the tab order and take no focus. Setting the index back to 0 does not
    // give the focus back: SetCanFocused(true) has to be called.
    if (FGroupIndex != 0)
        SetCanFocused(false);
}

void TKXbsSkinButton::SetCanFocused(bool AValue)
{
    FCanFocused = AValue;
    // TabStop follows: out of the tab order, and no focus from the mouse either.
    setFocusPolicy(AValue ? Qt::StrongFocus : Qt::NoFocus);
}

void TKXbsSkinButton::SetDefault(bool AValue)
{
    FDefault = AValue;
    if (FCanFocused) {
        // While a button has the focus, it is the one that answers Enter, so FActif is left alone
        // here. RecalculerActifs takes the new default into account at the next focus change.
        QWidget* focus = window() ? window()->focusWidget() : nullptr;
        if (!dynamic_cast<TKXbsSkinButton*>(focus))
            FActif = FDefault;
    }
}

void TKXbsSkinButton::SetGlyph(const QImage& AGlyph)
{
    // A strip's fuchsia is its transparent ground, as for every drawn picture.
    FGlyph = AGlyph.convertToFormat(QImage::Format_ARGB32);
    // The conversion to 32 bits lets each line be read as QRgb values. Alpha is forced to full for
    // the comparison only, so fuchsia is found whatever its alpha, and a match becomes 0, fully
    // transparent. The caller's image is not changed.
    const QRgb fuchsia = VersQColor(clFuchsia).rgb();
    for (int y = 0; y < FGlyph.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(FGlyph.scanLine(y));
        for (int x = 0; x < FGlyph.width(); ++x)
            if ((ligne[x] | 0xFF000000u) == fuchsia)
                ligne[x] = 0;
    }
    update();
}

void TKXbsSkinButton::SetNumGlyphs(int AValue)
{
    // At least 1, because paintEvent divides the strip's width by this number.
    FNumGlyphs = std::max(AValue, 1);
    update();
}

void TKXbsSkinButton::SetMargin(int AValue)
{
    // -1 is the lowest value taken; anything below is ignored and the old margin stays.
    if (AValue < -1 || AValue == FMargin)
        return;
    FMargin = AValue;
    update();
}

void TKXbsSkinButton::SetSpacing(int AValue)
{
    if (AValue == FSpacing)
        return;
    FSpacing = AValue;
    update();
}

void TKXbsSkinButton::SetLayout(int AValue)
{
    if (AValue == FLayout)
        return;
    FLayout = AValue;
    update();
}

void TKXbsSkinButton::SetCharteGraphique(bool AValue)
{
    if (AValue == FCharteGraphique)
        return;
    FCharteGraphique = AValue;
    // Turning the chart on sizes the button at once. Turning it off leaves the present width, as
    // LargeurAutomatique returns at its first test.
    LargeurAutomatique();
}

void TKXbsSkinButton::SetGroupeAlignement(TLeftRight AValue)
{
    FGroupeAlignement = AValue;
    // The alignment belongs to the whole group, so it is copied to each member. The field is
    // written directly: calling the setter would start the same loop again in every member.
    // Nothing moves until the group is next repacked.
    if (FGroupeAlignementIndex != -1)
        for (TKXbsSkinButton* b : Freres(true))
            b->FGroupeAlignement = AValue;
}

void TKXbsSkinButton::SetGroupeAlignementIndex(int AValue)
{
    if (AValue == FGroupeAlignementIndex)
        return;
    FGroupeAlignementIndex = AValue;
    if (AValue != -1)
        RepackerGroupe();
}

void TKXbsSkinButton::LargeurAutomatique()
{
    if (!FCharteGraphique)
        return;
    const int w = LargeurAutomatiqueBouton(MesureurPolice(font())(FCaption), int(FCaption.size()));
    if (w == width())
        return;
    // Position and width change together in one setGeometry, so the button is never seen at its
    // new width in its old place.
    const int left = LeftApresLargeur({x(), width()}, w, FGroupeAlignement);
    setGeometry(left, y(), w, height());
    // A new width shifts the neighbours too. RepackerGroupe moves buttons but does not resize
    // them, so it cannot lead back here.
    if (FGroupeAlignementIndex != -1)
        RepackerGroupe();
}

void TKXbsSkinButton::RepackerGroupe()
{
    // groupe and places run in parallel: entry i of one is entry i of the other, and indexChange
    // is this button's rank in both. The order must stay the same until the new left edges are
    // read back.
    const std::vector<TKXbsSkinButton*> groupe = Freres(true);
    std::vector<TPlaceBouton> places;
    int indexChange = -1;
    for (size_t i = 0; i < groupe.size(); ++i) {
        places.push_back({groupe[i]->x(), groupe[i]->width()});
        if (groupe[i] == this)
            indexChange = int(i);
    }
    RepackerGroupeAlignement(places, indexChange, FGroupeAlignement);
    // Only the horizontal place is applied; each button keeps its own y.
    for (size_t i = 0; i < groupe.size(); ++i)
        if (groupe[i]->x() != places[i].Left)
            groupe[i]->move(places[i].Left, groupe[i]->y());
}

TEtatBouton TKXbsSkinButton::Etat() const
{
    TEtatBouton e;
    e.Enabled = isEnabled();
    e.Down = FDown;
    e.SourisDedans = FSourisDedans;
    e.Focus = FFocus;
    e.CanFocused = FCanFocused;
    e.Groupe = FGroupIndex != 0;
    e.PresseDedans = FPresseDedans;
    return e;
}

bool TKXbsSkinButton::ToucheDialogue(int AKey, Qt::KeyboardModifiers AModificateurs)
{
    const bool entree = AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
    const bool peutFocus = isEnabled() && isVisibleTo(window()) && focusPolicy() != Qt::NoFocus;
    // Enter goes to the active button even if the focus is elsewhere. Escape goes to a cancel
    // button that could take the focus, and not with Shift held. With OK as default and the focus
    // in an edit, Enter clicks OK; with the focus on Cancel, Cancel is the active one and Enter
    // clicks it.
    if ((entree && FActif && isEnabled()) ||
        (AKey == Qt::Key_Escape && FCancel && FCanFocused && !(AModificateurs & Qt::ShiftModifier) && peutFocus)) {
        Click();
        return true;
    }
    return false;
}

void TKXbsSkinButton::Click()
{
    // The dialog is closed before OnClick is called, so a handler runs with the result already
    // set. A button that cannot take the focus closes no dialog.
    if (FCanFocused && FModalResult != SansResultatModal)
        if (auto* dialogue = qobject_cast<QDialog*>(window()))
            dialogue->done(FModalResult);
    if (OnClick)
        OnClick(this);
}

void TKXbsSkinButton::paintEvent(QPaintEvent*)
{
    KXSkinInformations().InitSiNecessaire();
    const TEtatBouton etat = Etat();
    const TRenduBouton rendu = RenduBoutonSansSkin(etat);
    QPainter p(this);
    p.fillRect(rect(), VersQColor(rendu.Fond));
    p.setPen(VersQColor(rendu.Cadre));
    // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle given, hence
    // the -1; without it both would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The keyboard's focus has its own mark, a dotted frame inside the border: the mouse over a
    // button draws the same face and border as the focus does.
    if (etat.Focus && etat.Enabled && width() > 8 && height() > 8)
        DessinerCadrePointille(p, rect().adjusted(3, 3, -4, -4), clBlack, false);
    p.setPen(VersQColor(rendu.Texte));
    p.setFont(font());
    const int glyphe = NumeroGlyphe(FDown, FSourisDedans, etat.Enabled, FNumGlyphs);
    if (glyphe <= 2 && !FGlyph.isNull() && FNumGlyphs > 0) {
        // The resting and disabled glyphs have no ground of their own: the resting one is made
        // to read on the button's face, and the disabled one is it faded towards the face.
        const int largeur = FGlyph.width() / FNumGlyphs;
        // Both the resting and the disabled look start from the first picture of the strip. A
        // strip 64 wide with 4 glyphs gives pictures 16 wide, and the first 16 columns are copied.
        const QImage repos = FGlyph.copy(0, 0, largeur, FGlyph.height());
        // A system colour resolved.
        const QImage lisible = GlypheLisibleSurFond(repos, DepuisQColor(VersQColor(rendu.Fond)), !etat.Enabled);
        // The picture was cut out above, so it is passed as a strip of one glyph, number 1,
        // whatever the value of glyphe.
        DessinerGlypheEtTexte(p, rect(), FMargin, FSpacing, FLayout, FCaption, lisible, 1, 1,
                              rendu.Aspect == TAspectBouton::abEnfonce);
        return;
    }
    DessinerGlypheEtTexte(p, rect(), FMargin, FSpacing, FLayout, FCaption, FGlyph, FNumGlyphs, glyphe,
                          rendu.Aspect == TAspectBouton::abEnfonce);
}

void TKXbsSkinButton::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    switch (AEvent->type()) {
    case QEvent::ParentChange: KXSkinInformations().InitSiNecessaire(); break;
    case QEvent::EnabledChange:
        // The hover mark is dropped when the button is enabled or disabled; the next enterEvent
        // sets it again.
        FSourisDedans = false;
        update();
        break;
    // The automatic width is measured in the button's font, so a new font calls for a new width.
    case QEvent::FontChange: LargeurAutomatique(); break;
    default: break;
    }
}

void TKXbsSkinButton::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    // A group button that is down ignores the mouse coming and going.
    if (FGroupIndex != 0 && FDown)
        return;
    FSourisDedans = true;
    update();
}

void TKXbsSkinButton::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    if (FGroupIndex != 0 && FDown)
        return;
    FSourisDedans = false;
    update();
}

void TKXbsSkinButton::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    if (FCanFocused && !FFocus) {
        setFocus(Qt::MouseFocusReason);
        // A focus refused (another control kept it) drops the press. The window's focus child
        // tells it, not hasFocus: in a window not yet active again (a dialog just closed), the
        // focus is this button's, given when the window is, and the press must not be lost.
        if (window()->focusWidget() != this && !FFocus)
            return;
    }
    // Marks a press accepted by this button; mouseReleaseEvent does nothing of its own without it.
    FPresseDedans = true;
    if (!FDown) {
        FSourisDedans = true;
        SetDown(true);
        // A group button clicks as soon as it is pressed, a plain one when it is released.
        // FClicGroupe records that the button was already down at the press: the release of the
        // press that lowered it must not raise it again.
        if (FGroupIndex != 0)
            Click();
        FClicGroupe = false;
    } else if (FGroupIndex != 0)
        FClicGroupe = true;
}

void TKXbsSkinButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton || !FPresseDedans)
        return QWidget::mouseReleaseEvent(AEvent);
    FPresseDedans = false;
    // Letting go outside the button cancels the click: a plain button comes up without calling
    // Click.
    const bool dedans = rect().contains(AEvent->position().toPoint());
    if (FGroupIndex == 0) {
        if (dedans) {
            SetDown(false);
            Click();
        } else {
            FDown = false;
            FSourisDedans = false;
            update();
        }
    } else if (FDown && FAllowAllUp && FClicGroupe && dedans) {
        // The second click on a group button that is down raises it, if the group allows all its
        // buttons up. First click: down, Click at the press. Second click: FClicGroupe is set at
        // the press, then up and Click at the release.
        SetDown(false);
        Click();
    }
    FClicGroupe = false;
}

void TKXbsSkinButton::keyPressEvent(QKeyEvent* AEvent)
{
    if (FCanFocused && !AEvent->isAutoRepeat()) {
        // Space follows the mouse: it lowers the button here and clicks in keyReleaseEvent. Enter
        // clicks at once.
        if (AEvent->key() == Qt::Key_Space) {
            SetDown(true);
            return;
        }
        if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
            Click();
            return;
        }
    }
    if (AEvent->key() == Qt::Key_Escape && ToucheDialogue(AEvent->key(), AEvent->modifiers()))
        return;
    QWidget::keyPressEvent(AEvent);
}

void TKXbsSkinButton::keyReleaseEvent(QKeyEvent* AEvent)
{
    // FDown is checked because a plain button that loses the focus while Space is held comes up in
    // focusOutEvent; the late release must not click it.
    if (FCanFocused && !AEvent->isAutoRepeat() && AEvent->key() == Qt::Key_Space && FDown) {
        SetDown(false);
        Click();
        return;
    }
    QWidget::keyReleaseEvent(AEvent);
}

void TKXbsSkinButton::RecalculerActifs()
{
    if (!window())
        return;
    const auto boutons = BoutonsDe(window());
    TKXbsSkinButton* focus = nullptr;
    for (TKXbsSkinButton* b : boutons)
        if (b->FFocus)
            focus = b;
    // With the focus on a button, that button alone is active; otherwise each default button is.
    // If OK is the default and the focus goes to Help, Enter belongs to Help; once the focus is in
    // an edit, it belongs to OK again.
    for (TKXbsSkinButton* b : boutons)
        b->FActif = focus ? b == focus : b->FDefault;
}

void TKXbsSkinButton::focusInEvent(QFocusEvent* AEvent)
{
    // Set before RecalculerActifs, which looks for the focused button through this flag and not
    // through Qt.
    FFocus = true;
    QWidget::focusInEvent(AEvent);
    RecalculerActifs();
    if (FCanFocused)
        update();
}

void TKXbsSkinButton::focusOutEvent(QFocusEvent* AEvent)
{
    // A plain button must not stay down once the focus is gone. A group button is down by choice
    // and keeps its state.
    if (FGroupIndex == 0)
        FDown = false;
    FFocus = false;
    QWidget::focusOutEvent(AEvent);
    RecalculerActifs();
    if (FCanFocused)
        update();
}

bool TKXbsSkinButton::event(QEvent* AEvent)
{
    // The active flag is set from the default as the button appears, unless it already has the
    // focus, which comes first.
    if (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Polish) {
        if (!FFocus)
            FActif = FDefault;
    }
    return QWidget::event(AEvent);
}

bool ToucheDialogueFormulaire(QWidget* AFormulaire, int AKey, Qt::KeyboardModifiers AModificateurs)
{
    if (!AFormulaire)
        return false;
    // The first button to take the key ends the search. Returning at once also means the list is
    // not used after Click, whose handler may have deleted some of these buttons.
    for (TKXbsSkinButton* b : BoutonsDe(AFormulaire))
        if (b->ToucheDialogue(AKey, AModificateurs))
            return true;
    return false;
}

namespace {

// Sees the keys the form's controls did not take: Qt hands an ignored key to the parents up to
// the window, their filters included.
class TFiltreTouchesDialogue : public QObject
{
public:
    // The form is the filter's parent and destroys it, so FFormulaire stays valid for the filter's
    // whole life.
    explicit TFiltreTouchesDialogue(QWidget* AFormulaire) : QObject(AFormulaire), FFormulaire(AFormulaire) {}

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override
    {
        // An in-place input running in the form keeps its keys (the key preview is off).
        if (AObjet == FFormulaire && AEvent->type() == QEvent::KeyPress &&
            !FFormulaire->property("orvTouchesDialogueSuspendues").toBool()) {
            auto* e = static_cast<QKeyEvent*>(AEvent);
            const int k = e->key();
            if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) &&
                ToucheDialogueFormulaire(FFormulaire, k, e->modifiers())) {
                // Returning true keeps the key from the form itself: a QDialog would otherwise
                // apply its own handling of Enter and Escape as well. When no button takes the
                // key, the form gets it as usual.
                e->accept();
                return true;
            }
        }
        return QObject::eventFilter(AObjet, AEvent);
    }

private:
    QWidget* FFormulaire;
};

} // namespace

void InstallerTouchesDialogue(QWidget* AFormulaire)
{
    // Once per form: the filter carries no meta-object that findChild could tell apart.
    if (!AFormulaire || AFormulaire->property("orvTouchesDialogue").toBool())
        return;
    // The mark on the form makes a second call return early; two filters would offer the same key
    // to the buttons twice.
    AFormulaire->setProperty("orvTouchesDialogue", true);
    AFormulaire->installEventFilter(new TFiltreTouchesDialogue(AFormulaire));
}

TKXbsSkinGauge::TKXbsSkinGauge(QWidget* AParent) : QWidget(AParent), TAvecSkinInformations(this)
{
    resize(150, 17);
}

void TKXbsSkinGauge::SetKXCouleur(TColor AValue)
{
    // No skin picture is re-tinted: the colour is painted as it is, so that no tint drifts from
    // one change to the next.
    FKXCouleur = AValue;
    update();
}

void TKXbsSkinGauge::SetValue(int AValue)
{
    // The bounds are put in order first, as std::clamp requires the lower one before the higher.
    FValue = std::clamp(AValue, std::min(Min, Max), std::max(Min, Max));
    update();
}

int TKXbsSkinGauge::LargeurRemplie() const
{
    if (Max <= Min)
        return 0;
    const int interieur = std::max(width() - 2, 0);
    // The inside is the width less one pixel of frame on each side, and the product is made in 64
    // bits so that a wide range does not overflow it. At width 150, with Min 0, Max 200 and value
    // 50: 148 * 50 / 200 = 37 pixels.
    return int(qint64(interieur) * (FValue - Min) / (Max - Min));
}

void TKXbsSkinGauge::paintEvent(QPaintEvent*)
{
    KXSkinInformations().InitSiNecessaire();
    const TKXbsSkinData* skin = GetKXSkinData();
    QPainter p(this);
    const QPainterPath region = CreerRegionCoins(width(), height(), 0);
    p.fillPath(region, VersQColor(skin ? skin->SkinJeuxCouleurs().CouleurLight : clBtnFace));
    p.save();
    // The clip keeps the bar inside the cut corners. It is lifted by restore before the outline is
    // drawn, which must not be trimmed.
    p.setClipPath(region);
    p.fillRect(QRect(1, 1, LargeurRemplie(), height() - 2), VersQColor(FKXCouleur));
    p.restore();
    p.setPen(VersQColor(skin ? skin->SkinJeuxCouleurs().CouleurFoncee : clBtnShadow));
    p.drawPath(CreerRegionCoins(width() - 1, height() - 1, 0));
    const QString texte = TexteAffiche();
    if (!texte.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, texte);
    }
}

void TKXbsSkinGauge::SetShowProgressText(bool AValue)
{
    FShowProgressText = AValue;
    update();
}

void TKXbsSkinGauge::SetProgressText(const QString& AValue)
{
    FProgressText = AValue;
    update();
}

void TKXbsSkinGauge::SetShowPercent(bool AValue)
{
    FShowPercent = AValue;
    update();
}

int TKXbsSkinGauge::Pourcentage() const
{
    if (Max <= Min)
        return 0;
    // The percentage is cut, not rounded: value 2 between 0 and 3 gives 66. Both ends are widened
    // to 64 bits before the subtraction.
    return int((qint64(FValue) - Min) * 100 / (qint64(Max) - Min));
}

QString TKXbsSkinGauge::TexteAffiche() const
{
    QStringList parties;
    // The parts present are joined by a space: the text "Copy" at 40 percent shows "Copy 40%".
    // With neither part the result is empty and paintEvent draws no text.
    if (FShowProgressText && !FProgressText.isEmpty())
        parties << FProgressText;
    if (FShowPercent)
        parties << QStringLiteral("%1%").arg(Pourcentage());
    return parties.join(u' ');
}

TKXbsSkinPanelEdit::TKXbsSkinPanelEdit(QWidget* AParent) : QWidget(AParent), TAvecSkinInformations(this)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    resize(185, 17);
}

QRect TKXbsSkinPanelEdit::GetRectEdition() const
{
    // Leaves two pixels at each side and one above and below for the frame: 185 x 17 gives an area
    // of 181 x 15.
    return rect().adjusted(2, 1, -2, -1);
}

void AppliquerJeuCouleurs(QWidget& AControle, const TJeuxCouleurs& AJeu)
{
    QPalette p = AControle.palette();
    // setColor without a state sets the active, inactive and disabled colours together. Roles not
    // named here keep the control's present colours.
    p.setColor(QPalette::Window, VersQColor(AJeu.CouleurLight));
    p.setColor(QPalette::Base, VersQColor(AJeu.CouleurLight));
    p.setColor(QPalette::Button, VersQColor(AJeu.CouleurMoyen1));
    p.setColor(QPalette::Highlight, VersQColor(AJeu.CouleurFoncee));
    p.setColor(QPalette::Dark, VersQColor(AJeu.CouleurFoncee));
    AControle.setPalette(p);
    AControle.setAutoFillBackground(true);
}

TKXbsSkinScrollBar::TKXbsSkinScrollBar(Qt::Orientation AOrientation, QWidget* AParent)
    : QScrollBar(AOrientation, AParent), TAvecSkinInformations(this)
{
    // The colours are applied when the skin data is handed over, since the constructor has none
    // yet.
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { AppliquerJeuCouleurs(*this, ASkin->SkinJeuxCouleurs()); });
}

void TKXbsSkinScrollBar::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    QScrollBar::paintEvent(AEvent);
}

void TKXbsSkinScrollBar::changeEvent(QEvent* AEvent)
{
    QScrollBar::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXbsSkinSlider::TKXbsSkinSlider(Qt::Orientation AOrientation, QWidget* AParent)
    : QSlider(AOrientation, AParent), TAvecSkinInformations(this)
{
    resize(150, 17);
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        AppliquerJeuCouleurs(*this, ASkin->SkinJeuxCouleurs());
        // The skin's colours hold for every state: a disabled slider would look as ready to move
        // as an enabled one. Disabled, it takes the grey set.
        const TJeuxCouleurs gris = JeuCouleursGris();
        // The palette is read after AppliquerJeuCouleurs and only its disabled colours are
        // changed. In the other order the skin's colours, set for all states, would overwrite the
        // grey.
        QPalette p = palette();
        p.setColor(QPalette::Disabled, QPalette::Button, VersQColor(gris.CouleurClaire));
        p.setColor(QPalette::Disabled, QPalette::Highlight, VersQColor(gris.CouleurMoyen1));
        p.setColor(QPalette::Disabled, QPalette::Dark, VersQColor(gris.CouleurMoyen1));
        setPalette(p);
    });
}

void TKXbsSkinSlider::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    QSlider::paintEvent(AEvent);
}

void TKXbsSkinSlider::changeEvent(QEvent* AEvent)
{
    QSlider::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
