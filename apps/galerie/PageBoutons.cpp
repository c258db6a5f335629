// Page "boutons": the skinned button in its states, a row packed by its alignment group, a
// button with a glyph, flat buttons in their six states over a white ground, and the drawn
// popup menu opened; the edits, mask edit and combo (its list dropped down) on a skinned panel;
// the scroll box; the gauge, scroll bar, slider and page control with tabs on each side.

#include "Galerie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <memory>

using namespace orv;

namespace galerie {

namespace {

// Puts buttons, fields, tabs, bars and menus into their states and pictures each one. Hover, press
// and focus come from events sent straight to the control, so the real pointer and keyboard play
// no part. A helper sets its control up, applies the state, captures and lets everything go; where
// it has an olive skin, that is declared before the widgets and so destroyed after them. The menu,
// the combo's list and the tabs are really shown on screen first, then hidden. RendrePageBoutons
// gathers the pictures under their control and state names.
void EntrerSouris(QWidget& AWidget)
{
    // The three points are the local, scene and global positions. (3, 3) lies just inside the
    // control's corner, whatever its size.
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), AWidget.mapToGlobal(QPointF(3, 3)));
    // sendEvent runs the handler before it returns and does not take the event over, so the event
    // can live on the stack.
    QApplication::sendEvent(&AWidget, &e);
}

void PresserSouris(QWidget& AWidget)
{
    // The left button is given twice: as the one that caused the event and as the one held during
    // it. No release follows, so the control is still pressed when captured.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), AWidget.mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&AWidget, &e);
}

// States a caller can ask of Bouton. Enfonce combines two events, an enter then a press, as a real
// click would bring them; Survol is the enter alone.
enum class EtatBoutonGalerie { Normal, Survol, Enfonce, Inactif, Focus };

QImage Bouton(EtatBoutonGalerie AEtat, bool AGlyphe)
{
    auto sol = SolBlanc(110, 36);
    auto* b = new TKXbsSkinButton(sol.get());
    b->setGeometry(5, 5, 75, 26);
    if (AGlyphe) {
        // Keeps the first four 18 pixel squares of the strip, 72 by 18 in all. The count given to
        // SetNumGlyphs must match, so that 72 / 4 gives back one 18 pixel picture per state.
        b->SetGlyph(DessinerImageRessource(QStringLiteral("CroixPourFermetureFenetre")).copy(0, 0, 4 * 18, 18));
        b->SetNumGlyphs(4);
        b->SetSpacing(4);
    }
    b->SetCaption(AGlyphe ? QStringLiteral("Fermer") : QStringLiteral("Valider"));
    switch (AEtat) {
    case EtatBoutonGalerie::Normal: break;
    case EtatBoutonGalerie::Survol: EntrerSouris(*b); break;
    case EtatBoutonGalerie::Enfonce:
        b->SetCanFocused(false);
        EntrerSouris(*b);
        PresserSouris(*b);
        break;
    case EtatBoutonGalerie::Inactif: b->setEnabled(false); break;
    case EtatBoutonGalerie::Focus: {
        // Sent by hand because setFocus brings a focus event only in an active window, and this
        // ground is not made one. The control reacts to the event, but hasFocus() is not made true
        // by it.
        QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(b, &e);
        break;
    }
    }
    // Read back from the button, as its width may no longer be the 75 asked for. At 75 the ground
    // becomes 5 + 75 + 5 = 85 wide; a wider button still gets its 5 pixels on the right.
    sol->resize(b->x() + b->width() + 5, 36);
    return Capture(*sol);
}

// Three buttons packed to the right; the middle one's caption widens it.
QImage Rangee(TLeftRight AAlignement)
{
    auto sol = SolBlanc(360, 36);
    // The row starts where it leaves room to grow. To the right, three buttons from 125 end at 125
    // + 3 * 75 = 350 of 360, with free space on their left; to the left, they run from 5 to 230.
    const int debut = AAlignement == TLeftRight::taRightJustify ? 125 : 5;
    TKXbsSkinButton* boutons[3];
    for (int i = 0; i < 3; ++i) {
        boutons[i] = new TKXbsSkinButton(sol.get());
        boutons[i]->setGeometry(debut + 75 * i, 5, 75, 26);
        boutons[i]->SetGroupeAlignement(AAlignement);
        boutons[i]->SetCaption(i == 0 ? QStringLiteral("Annuler") : QStringLiteral("OK"));
        // The same index for all three puts them in one group; with different ones they would not
        // be packed together.
        boutons[i]->SetGroupeAlignementIndex(1);
    }
    // Changed only once the three buttons are in place and grouped, so that the widening has
    // neighbours to push.
    boutons[1]->SetCaption(QStringLiteral("Appliquer les changements"));
    return Capture(*sol);
}

QImage BoutonPlat(int AEtat)
{
    auto sol = SolBlanc(28, 28);
    auto* b = new TKXFlatBoutonImage(sol.get());
    b->move(5, 5);
    b->SetImage(DessinerImageRessource(QStringLiteral("CroixPourFermetureFenetre")), false);
    // The numbers follow the order of etatsPlats in RendrePageBoutons; 0, the normal state, falls
    // to the default.
    switch (AEtat) {
    case 1: b->setEnabled(false); break;
    // A press held by the mouse, without an enter before it. Case 3 is down too, but set by the
    // program within a group.
    case 2: PresserSouris(*b); break;
    case 3:
        b->SetGroupIndex(1);
        b->SetEnfonce(true);
        break;
    case 4: EntrerSouris(*b); break;
    case 5:
        // Case 3 again with the pointer over it. The enter comes last, so that it meets a button
        // already down.
        b->SetGroupIndex(1);
        b->SetEnfonce(true);
        EntrerSouris(*b);
        break;
    default: break;
    }
    return Capture(*sol);
}

// A menu opened from an Olive panel, an item selected.
QImage MenuOuvert(bool ADegrade)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel ouvreur;
    // The menu itself is given no skin; it can only reach the olive set through this panel, passed
    // to PopupDepuis.
    ouvreur.SetKXSkinData(&olive);
    TKXPopupMenu menu;
    menu.Degrade = ADegrade;
    menu.AjouterElement(QStringLiteral("Tri"));
    // The empty function makes an ordinary entry that does nothing when chosen; the title "Tri"
    // above is added without one.
    QAction* ouvrir = menu.AjouterElement(QStringLiteral("&Ouvrir"), [] {});
    ouvrir->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction* coche = menu.AjouterElement(QStringLiteral("Coché"), [] {});
    coche->setCheckable(true);
    coche->setChecked(true);
    menu.AjouterSeparateur();
    menu.AjouterElement(QStringLiteral("Inactif"), [] {})->setEnabled(false);
    menu.AjouterSousMenu(QStringLiteral("Plus"))->AjouterElement(QStringLiteral("Autre"), [] {});
    menu.PopupDepuis(&ouvreur, QPoint(0, 0));
    // Selected after the opening, so the highlight is applied to a menu already on screen.
    menu.setActiveAction(ouvrir);
    // Lets the pending show and paint events through before the picture is taken.
    QApplication::processEvents();
    // Grabs the menu's own window only; the "Plus" submenu, a window of its own, appears just as
    // its entry.
    QImage image = menu.grab().toImage();
    menu.hide();
    return image;
}

// An edit or a combo on an Olive panel.
QImage Champ(bool ACombo, bool AActif)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(130, 21);
    sol.SetKXSkinData(&olive);
    // Both kinds of field are handled as a plain QWidget from here on, so they get the same place
    // and the same enabled state.
    QWidget* champ = nullptr;
    if (ACombo) {
        auto* combo = new TKXbsSkinComboBox(&sol);
        // The first item added to an empty combo becomes the current one, so "Lundi" shows without
        // being selected.
        combo->addItem(QStringLiteral("Lundi"));
        champ = combo;
    } else {
        auto* edit = new TKXbsSkinEdit(&sol);
        edit->setText(QStringLiteral("Texte saisi"));
        champ = edit;
    }
    champ->setGeometry(2, 2, 121, 17);
    champ->setEnabled(AActif);
    return Capture(sol);
}

// The combo's list dropped down, eight of its twelve days shown, the third selected.
QImage ComboOuvert()
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(130, 21);
    sol.SetKXSkinData(&olive);
    auto* combo = new TKXbsSkinComboBox(&sol);
    for (int i = 1; i <= 12; ++i)
        combo->addItem(QStringLiteral("Jour %1").arg(i));
    combo->setGeometry(2, 2, 121, 17);
    // Indexes start at 0, so 2 is "Jour 3".
    combo->setCurrentIndex(2);
    // The list opens next to its combo, so the panel has to be on screen before showPopup.
    sol.show();
    combo->showPopup();
    QApplication::processEvents();
    // The list lives in a popup window of its own, which a picture of the panel would miss. Taking
    // the view's window, not the view, keeps the border around the list.
    QWidget* fenetre = combo->view()->window();
    QImage image = fenetre->grab().toImage();
    combo->hidePopup();
    sol.hide();
    return image;
}

QImage Masque()
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(130, 21);
    sol.SetKXSkinData(&olive);
    auto* masque = new TKXbsSkinMaskEdit(&sol);
    masque->setInputMask(QStringLiteral("99/99/9999"));
    // The eight digits fill the eight 9s and the mask supplies the slashes, giving 14/12/2026.
    masque->setText(QStringLiteral("14122026"));
    masque->setGeometry(2, 2, 121, 17);
    return Capture(sol);
}

QImage BoiteDefilement()
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXbsSkinScrollBox boite;
    boite.resize(120, 70);
    // Created without a parent: setWidget below hands it to the scroll box, which then deletes it.
    auto* contenu = new QWidget;
    // 200 pixels of content in a box 70 high, so there is something to scroll down to.
    contenu->resize(100, 200);
    auto* edit = new TKXbsSkinEdit(contenu);
    edit->setGeometry(4, 4, 90, 17);
    edit->setText(QStringLiteral("Contenu"));
    boite.setWidget(contenu);
    boite.SetKXSkinData(&olive);
    return Capture(boite);
}

// Two tabs on the given side, the first one with a picture.
QImage OngletsCote(QTabWidget::TabPosition APosition)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXbsSkinPageControl pc;
    pc.setTabPosition(APosition);
    // Tabs on the left or right are laid along the height, so those pictures are 190 high instead
    // of 110.
    pc.resize(220, APosition == QTabWidget::South || APosition == QTabWidget::North ? 110 : 190);
    const QImage strip = DessinerImageRessource(QStringLiteral("CroixPourFermetureFenetre"));
    // The strip's first 18 pixel square, its fuchsia made transparent so that the tab's own colour
    // shows around the drawing.
    const QImage image0 = AvecTransparence(strip.copy(0, 0, 18, 18), clFuchsia);
    pc.addTab(new TKXbsSkinTabSheet, QIcon(QPixmap::fromImage(image0)), QStringLiteral("Général"));
    pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Droits"));
    pc.SetKXSkinData(&olive);
    pc.show();
    QImage image = Capture(pc);
    pc.hide();
    return image;
}

// Three tabs, the second one's sheet disabled; with the Olive set or without skin data.
QImage Onglets(bool ASkin)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXbsSkinPageControl pc;
    pc.resize(240, 90);
    pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Général"));
    // Kept in a variable because it is disabled further down; the page control owns it once added,
    // like the other sheets.
    auto* inactive = new TKXbsSkinTabSheet;
    pc.addTab(inactive, QStringLiteral("Droits"));
    pc.addTab(new TKXbsSkinTabSheet, QStringLiteral("Journal"));
    if (ASkin)
        pc.SetKXSkinData(&olive);
    // The sheet is disabled, not its tab through setTabEnabled. The first tab stays current, so
    // this sheet's body is hidden and only its tab can show the state.
    inactive->setEnabled(false);
    // A tab widget lays its tabs out once shown.
    pc.show();
    QImage image = Capture(pc);
    pc.hide();
    return image;
}

QImage Jauge(int AValeur)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(160, 21);
    sol.SetKXSkinData(&olive);
    auto* jauge = new TKXbsSkinGauge(&sol);
    jauge->setGeometry(2, 2, 150, 17);
    // No range is set here, so 30 and 100 are read against the gauge's own default.
    jauge->SetValue(AValeur);
    return Capture(sol);
}

QImage BarreOuCurseur(bool ACurseur)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(160, 21);
    sol.SetKXSkinData(&olive);
    // The base class the slider and the scroll bar share; it carries the range and value set
    // below, so both are set up alike.
    QAbstractSlider* controle = nullptr;
    if (ACurseur)
        controle = new TKXbsSkinSlider(Qt::Horizontal, &sol);
    else
        controle = new TKXbsSkinScrollBar(Qt::Horizontal, &sol);
    controle->setGeometry(2, 2, 150, 17);
    // Set before the value, because setValue holds its argument within the current range. 40 out
    // of 0 to 100 then stands two fifths of the way along.
    controle->setRange(0, 100);
    controle->setValue(40);
    return Capture(sol);
}

} // namespace

std::vector<TypeVignette> RendrePageBoutons()
{
    std::vector<TypeVignette> v;
    const std::pair<EtatBoutonGalerie, const char*> etats[] = {
        {EtatBoutonGalerie::Normal, "normal"},   {EtatBoutonGalerie::Survol, "survol"},
        {EtatBoutonGalerie::Enfonce, "enfonce"}, {EtatBoutonGalerie::Inactif, "inactif"},
        {EtatBoutonGalerie::Focus, "focus"},
    };
    for (const auto& [etat, nom] : etats)
        v.push_back({QStringLiteral("bouton"), QString::fromUtf8(nom), Bouton(etat, false)});
    for (const auto& [etat, nom] : etats)
        v.push_back({QStringLiteral("bouton glyphe"), QString::fromUtf8(nom), Bouton(etat, true)});
    v.push_back({QStringLiteral("groupe aligne"), QStringLiteral("a droite"), Rangee(TLeftRight::taRightJustify)});
    v.push_back({QStringLiteral("groupe aligne"), QStringLiteral("a gauche"), Rangee(TLeftRight::taLeftJustify)});
    // Position in this array is the number BoutonPlat switches on: "survol" is 4. A new state
    // needs its case there, its name here and a longer loop below.
    const char* etatsPlats[] = {"normal", "inactif", "presse", "enfonce", "survol", "enfonce survol"};
    for (int i = 0; i < 6; ++i)
        v.push_back({QStringLiteral("bouton plat"), QString::fromUtf8(etatsPlats[i]), BoutonPlat(i)});
    v.push_back({QStringLiteral("edition"), QStringLiteral("active"), Champ(false, true)});
    v.push_back({QStringLiteral("edition"), QStringLiteral("inactive"), Champ(false, false)});
    v.push_back({QStringLiteral("combo"), QStringLiteral("active"), Champ(true, true)});
    v.push_back({QStringLiteral("combo"), QStringLiteral("inactive"), Champ(true, false)});
    v.push_back({QStringLiteral("jauge"), QStringLiteral("30"), Jauge(30)});
    v.push_back({QStringLiteral("jauge"), QStringLiteral("100"), Jauge(100)});
    v.push_back({QStringLiteral("barre"), QStringLiteral("Olive"), BarreOuCurseur(false)});
    v.push_back({QStringLiteral("curseur"), QStringLiteral("Olive"), BarreOuCurseur(true)});
    v.push_back({QStringLiteral("onglets"), QStringLiteral("Olive"), Onglets(true)});
    v.push_back({QStringLiteral("onglets"), QStringLiteral("sans skin"), Onglets(false)});
    v.push_back({QStringLiteral("onglets image"), QStringLiteral("haut"), OngletsCote(QTabWidget::North)});
    v.push_back({QStringLiteral("onglets image"), QStringLiteral("gauche"), OngletsCote(QTabWidget::West)});
    v.push_back({QStringLiteral("onglets image"), QStringLiteral("droite"), OngletsCote(QTabWidget::East)});
    v.push_back({QStringLiteral("onglets image"), QStringLiteral("bas"), OngletsCote(QTabWidget::South)});
    // Uses the control name of the two "combo" entries above, so it counts as a third state of
    // that control despite its place in the list.
    v.push_back({QStringLiteral("combo"), QStringLiteral("liste ouverte"), ComboOuvert()});
    v.push_back({QStringLiteral("masque"), QStringLiteral("date"), Masque()});
    v.push_back({QStringLiteral("boite defilement"), QStringLiteral("Olive"), BoiteDefilement()});
    v.push_back({QStringLiteral("menu"), QStringLiteral("uni"), MenuOuvert(false)});
    v.push_back({QStringLiteral("menu"), QStringLiteral("degrade"), MenuOuvert(true)});
    return v;
}

} // namespace galerie
