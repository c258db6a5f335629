/*
 * Draws a strip of tabs for the visible nodes of a collection and turns clicks and hovering into
 * node activation, owner events and child menus. The tabs are kept from the last node to the
 * first, and each layout pass picks the text mode, then sizes, places and stacks them. A click
 * goes from the tab to the owner's query, then to the node, then to a new layout and the owner's
 * activation event. Hovering hands the tab to one timer shared by the strips, which polls the
 * cursor to open or close the menu. Node handlers may free tabs, so weak pointers guard such
 * calls.
 */
#include "skin/widgets/KXControleCollectionAffichage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ReglesNavigation.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace orv {

namespace {

// One flag for the whole program: while it is true, QueryPageActivate refuses both tab clicks and
// menu picks, on whichever strip they occur.
bool GPlacement = false;

TPoliceOnglet PoliceGrasse(const QFont& AFont, TColor ACouleur)
{
    TPoliceOnglet p{AFont, ACouleur};
    p.Police.setBold(true);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKXControleCollectionAffichage

TKXControleCollectionAffichage::TKXControleCollectionAffichage(QWidget* AParent)
    : QWidget(AParent), FColor(clBtnFace), FCouleurNonSelectionne(clSilver)
{
    // The default factory. CreerOnglet calls it unchecked, so it must never be left empty, and a
    // replacement applies to tabs made after it is set.
    ClasseOnglet = [](TKXControleCollectionAffichage* AControle, TObjetAffichage* AObjet) {
        return new TGraphicTab(AControle, AObjet);
    };
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(9);
    setFont(police);
    FontCourant = PoliceGrasse(police, TColor(0));
    FontInactif = PoliceGrasse(police, TColor(0));
    FontSurvol = PoliceGrasse(police, TColor(0));
    // Called from a constructor, this runs the version of this class even when a descendant
    // overrides it; the descendant has to set its own colours in its own constructor.
    InitialiserCouleursPolices();
    FHauteurOnglet = 20;
    // The 3 extra pixels are the gap above the tabs, which sit at y = 3: a tab height of 20 gives
    // a strip height of 23.
    resize(width(), FHauteurOnglet + 3);
}

TKXControleCollectionAffichage::~TKXControleCollectionAffichage()
{
    // The tabs are children: they go with the strip, but the timer must stop watching first.
    if (TUTabTimer::Instance().Onglet() && TUTabTimer::Instance().Onglet()->Controle() == this)
        TUTabTimer::Instance().Arreter();
    // Frees the tabs while the strip's own members still exist; left to the QWidget destructor,
    // they would go after those members.
    ViderOnglets();
}

bool TKXControleCollectionAffichage::Placement()
{
    return GPlacement;
}

void TKXControleCollectionAffichage::SetPlacement(bool AValeur)
{
    GPlacement = AValeur;
}

void TKXControleCollectionAffichage::InitialiserCouleursPolices()
{
    CouleurFont = TColor(0);
    FontCourant.Couleur = TColor(0);
    // PoliceEtat takes nothing but this colour from FontInactif; a disabled tab's typeface comes
    // from the strip's own font.
    FontInactif.Couleur = clGray;
    FontSurvol.Couleur = clWhite;
}

void TKXControleCollectionAffichage::SetHauteurOnglet(int AValeur)
{
    FHauteurOnglet = AValeur;
    // The tabs take the new height in SetTexte, which Reorganiser runs once the resize event
    // arrives.
    resize(width(), AValeur + 3);
}

void TKXControleCollectionAffichage::SetColor(TColor AValeur)
{
    FColor = AValeur;
    update();
}

void TKXControleCollectionAffichage::SetCouleurNonSelectionne(TColor AValeur)
{
    FCouleurNonSelectionne = AValeur;
    for (TGraphicTab* t : FOnglets)
        t->update();
}

// Returns nullptr for a node without a tab, such as a hidden one, and when there is no current
// node to look for, so callers test the result.
TGraphicTab* TKXControleCollectionAffichage::GetGraphicsObjetAffichage(const TObjetAffichage* AObjetAffichage) const
{
    for (TGraphicTab* t : FOnglets)
        if (t->Objet() == AObjetAffichage)
            return t;
    return nullptr;
}

void TKXControleCollectionAffichage::ViderOnglets()
{
    for (TGraphicTab* t : FOnglets)
        delete t;
    FOnglets.clear();
}

TGraphicTab* TKXControleCollectionAffichage::CreerOnglet(TObjetAffichage* AObjet)
{
    TGraphicTab* onglet = ClasseOnglet(this, AObjet);
    // Qt leaves a child hidden when it is created under a parent already on screen, hence the
    // explicit show.
    onglet->show();
    return onglet;
}

// Replaces every tab. The old ones go before the new collection is read, and a null collection
// leaves an empty strip.
void TKXControleCollectionAffichage::SetCollectionAffichage(TCollectionAffichage* ACollection)
{
    FCollectionAffichage = ACollection;
    TUTabTimer::Instance().Arreter();
    ViderOnglets();
    if (!ACollection) {
        Reorganiser();
        return;
    }
    TObjetAffichage* courant = ACollection->ObjetAffichageCourant();
    // A new current node is picked when there is none, or when it is hidden or inactive. A
    // disabled strip leaves the collection's choice alone.
    const bool choisir = isEnabled() && (!courant || !courant->Visible || !courant->Actif);
    // Runs backwards to give FOnglets its order: for nodes A, B (hidden) and C, the list becomes
    // C, A. OrdonnerOnglets and the reverse loops in Reorganiser depend on it.
    for (int i = ACollection->Nombre() - 1; i >= 0; --i) {
        TObjetAffichage* noeud = ACollection->GetItemFromIndex(i);
        if (!noeud->Visible)
            continue;
        FOnglets.push_back(CreerOnglet(noeud));
        // The last visible node (the first met) becomes current, without asking anyone.
        if (choisir && FOnglets.size() == 1)
            ACollection->SetObjetAffichageCourant(noeud);
    }
    Reorganiser();
    // Comes after the layout, so that the owner's handler finds the tabs already placed. A
    // disabled strip announces no page.
    if (TGraphicTab* t = GetGraphicsObjetAffichage(ACollection->ObjetAffichageCourant()); t && isEnabled())
        PageActivate(t, true);
}

// Lays the strip out from scratch. It moves and resizes the tabs but not the strip itself, so
// calling it from resizeEvent does not loop.
void TKXControleCollectionAffichage::Reorganiser()
{
    const int ancienMode = FModeTexte;
    // FOnglets runs from the last node to the first: the widths in collection order.
    std::vector<int> largeurs0;
    for (auto it = FOnglets.rbegin(); it != FOnglets.rend(); ++it)
        largeurs0.push_back((*it)->GetLargeur(0));
    // The choice rests on the widths in mode 0, whatever mode is in force, so the strip does not
    // flip between modes because its captions have just been shortened.
    FModeTexte = ChoisirModeTexte(largeurs0, Chevauchement, width());

    std::vector<int> largeurs;
    // SetTexte reads FModeTexte, so the mode must be settled first; the widths are read after it
    // because it resizes the tab.
    for (auto it = FOnglets.rbegin(); it != FOnglets.rend(); ++it) {
        (*it)->SetTexte();
        largeurs.push_back((*it)->width());
    }
    const std::vector<int> gauches =
        PositionsOnglets(largeurs, Chevauchement, width(), Alignement == TLeftRight::taLeftJustify);
    size_t i = 0;
    for (auto it = FOnglets.rbegin(); it != FOnglets.rend(); ++it, ++i)
        (*it)->move(gauches[i], (*it)->y());
    OrdonnerOnglets();
    // Descendants hear of a change of mode once the tabs have their final texts and places, not on
    // every layout.
    if (FModeTexte != ancienMode)
        ApresChangementModeTexte();
}

// raise() puts a widget on top of its siblings, so the last one raised wins. With FOnglets as C,
// B, A, the stack ends as A over B over C; if B is current, it is raised once more and covers
// both.
void TKXControleCollectionAffichage::OrdonnerOnglets()
{
    for (TGraphicTab* t : FOnglets)
        t->raise();
    if (FCollectionAffichage)
        if (TGraphicTab* t = GetGraphicsObjetAffichage(FCollectionAffichage->ObjetAffichageCourant()))
            t->raise();
}

bool TKXControleCollectionAffichage::QueryPageActivate(TGraphicTab* AOnglet)
{
    if (GPlacement)
        return false;
    if (!OnQueryPageActivate)
        return true;
    // Starts as true, so a handler that leaves the argument untouched accepts the activation.
    bool activer = true;
    OnQueryPageActivate(this, AOnglet->Objet(), activer);
    return activer;
}

// The base ignores the flag; it is there for overrides. It is true when a collection is first
// shown, false after a click or a refresh.
void TKXControleCollectionAffichage::PageActivate(TGraphicTab* AOnglet, bool)
{
    if (OnPageActivate)
        OnPageActivate(this, AOnglet->Objet());
}

void TKXControleCollectionAffichage::PageEnter(TGraphicTab* AOnglet)
{
    if (OnPageEnter)
        OnPageEnter(this, AOnglet->Objet());
}

void TKXControleCollectionAffichage::PageLeave(TGraphicTab* AOnglet)
{
    if (OnPageLeave)
        OnPageLeave(this, AOnglet->Objet());
}

// With AConserverOnglets the set of tabs stays and only the layout and the current page are
// redone. Otherwise tabs are matched to nodes by address, so a node that stays visible keeps its
// tab, along with its hover state and any open menu.
void TKXControleCollectionAffichage::Actualiser(bool AConserverOnglets)
{
    if (!FCollectionAffichage)
        return;
    if (!AConserverOnglets) {
        std::vector<TGraphicTab*> nouveaux;
        std::vector<TGraphicTab*> anciens = FOnglets;
        for (int i = FCollectionAffichage->Nombre() - 1; i >= 0; --i) {
            TObjetAffichage* noeud = FCollectionAffichage->GetItemFromIndex(i);
            if (!noeud->Visible)
                continue;
            auto it =
                std::find_if(anciens.begin(), anciens.end(), [noeud](TGraphicTab* t) { return t->Objet() == noeud; });
            if (it != anciens.end()) {
                (*it)->setEnabled(noeud->Actif);
                nouveaux.push_back(*it);
                // A reused tab leaves the list, so what remains in anciens after the loop is
                // exactly the tabs to free.
                anciens.erase(it);
            } else
                nouveaux.push_back(CreerOnglet(noeud));
        }
        // The tabs of nodes gone or hidden; the timer holds its tab weakly.
        for (TGraphicTab* t : anciens)
            delete t;
        FOnglets = nouveaux;
    }
    if (TGraphicTab* t = GetGraphicsObjetAffichage(FCollectionAffichage->ObjetAffichageCourant())) {
        t->raise();
        Reorganiser();
        PageActivate(t, false);
    }
    // Runs again after the owner's handler, and is the sole layout pass when no tab is current.
    Reorganiser();
}

void TKXControleCollectionAffichage::SurChangementActivation()
{
    // Under a disabled strip, setEnabled(true) just clears the tab's own disabled flag; Qt keeps
    // the tab disabled until its parent is enabled again.
    for (TGraphicTab* t : FOnglets)
        t->setEnabled(t->Objet()->Actif);
    // Only a strip made inactive itself drops its current tab: a window disabled for a while (a
    // modal, a wait window) disables it too, and would leave it without one once enabled again.
    if (!isEnabled() && testAttribute(Qt::WA_ForceDisabled) && FCollectionAffichage)
        FCollectionAffichage->SetObjetAffichageCourant(nullptr);
    Reorganiser();
    update();
}

void TKXControleCollectionAffichage::changeEvent(QEvent* AEvent)
{
    // Qt sends EnabledChange for a change inherited from an ancestor too, which is why
    // SurChangementActivation has to tell the two cases apart.
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::EnabledChange)
        SurChangementActivation();
}

void TKXControleCollectionAffichage::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Reorganiser();
}

void TKXControleCollectionAffichage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(FColor));
}

// ---------------------------------------------------------------------------------------------
// TGraphicTab

TGraphicTab::TGraphicTab(TKXControleCollectionAffichage* AControle, TObjetAffichage* AObjet)
    : QWidget(AControle), FControle(AControle), FObjet(AObjet)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The node's description is its hint; the tab shows none of its own.
    setToolTip(QString());
    setEnabled(AObjet->Actif);
    // Only the 3 lasts: Reorganiser moves tabs sideways and keeps their y, while SetTexte replaces
    // this provisional width.
    setGeometry(0, 3, LargeurMinimaleOnglet, AControle->HauteurOnglet());
    FTexte = AObjet->Libelle;
}

TGraphicTab::~TGraphicTab()
{
    // The menu's OnPopupClosed holds a bare pointer to this tab, so an open menu is freed before
    // the tab's members are.
    if (FMenu)
        delete FMenu.data();
}

bool TGraphicTab::EstCourant() const
{
    return FObjet->EstCourant();
}

// The order of the tests sets the priority: disabled first, then current, then hovered. A hovered
// current tab therefore keeps the current font.
TPoliceOnglet TGraphicTab::PoliceEtat() const
{
    if (isEnabled()) {
        if (EstCourant())
            return FControle->FontCourant;
        if (FSurvole)
            return FControle->FontSurvol;
        return TPoliceOnglet{FControle->font(), FControle->CouleurFont};
    }
    // Disabled: no style, the inactive colour.
    QFont police = FControle->font();
    police.setBold(false);
    police.setItalic(false);
    police.setUnderline(false);
    return TPoliceOnglet{police, FControle->FontInactif.Couleur};
}

int TGraphicTab::LargeurTexte(const QString& ATexte) const
{
    // Measured in the widest of the fonts a tab takes as its state changes (current in bold,
    // hovered): a tab that becomes current or loses it keeps its width, and the strip does not
    // move under the pointer.
    int largeur = QFontMetrics(PoliceEtat().Police).horizontalAdvance(ATexte);
    // The starting value covers the disabled font, which is not in this list. If a caption
    // measures 60 in the strip's font and 66 in the bold current one, the result is at least 66 in
    // either state.
    for (const QFont& police : {FControle->font(), FControle->FontCourant.Police, FControle->FontSurvol.Police})
        largeur = std::max(largeur, QFontMetrics(police).horizontalAdvance(ATexte));
    return largeur;
}

// A text given here lasts until the next Reorganiser, which calls this without one and so brings
// back the node's caption.
void TGraphicTab::SetTexte(const QString& ATexte)
{
    FTexte = ATexte.isEmpty() ? FObjet->LibellePourMode(FControle->ModeTexte()) : ATexte;
    resize(std::max(GetLargeur(FControle->ModeTexte()), LargeurMinimaleOnglet), FControle->HauteurOnglet());
    update();
}

int TGraphicTab::GetLargeur(int AModeTexte) const
{
    return LargeurOnglet(LargeurTexte(FObjet->LibellePourMode(AModeTexte)), FControle->MargeTexte,
                         FControle->RayonCourbure);
}

QPainterPath TGraphicTab::CreerRegion() const
{
    return RegionOnglet(width(), height(), FControle->RayonCourbure);
}

bool TGraphicTab::PointDansOnglet(const QPoint& APoint, bool AClient) const
{
    const QPoint p = AClient ? APoint : mapFromGlobal(APoint);
    // Adding 0.5 tests the centre of the pixel instead of its corner: pixel (0, 0) is looked up as
    // (0.5, 0.5).
    return CreerRegion().contains(QPointF(p) + QPointF(0.5, 0.5));
}

QPoint TGraphicTab::GetPositionTexte() const
{
    // Centres the line of text with integer halves: a tab 20 high and a font 15 high give 10 - 7 =
    // 3. This is the top of the text, not its baseline.
    return QPoint(FControle->MargeTexte, height() / 2 - QFontMetrics(PoliceEtat().Police).height() / 2);
}

QPoint TGraphicTab::GetPositionMenu() const
{
    return mapToGlobal(QPoint(0, height()));
}

bool TGraphicTab::PointDansZoneMenu(const QPoint&) const
{
    // No extra zone by default. An override that returns true for a point keeps the menu open
    // while the cursor is there, since Tic asks before closing it.
    return false;
}

TColor TGraphicTab::GetCouleurSurvol() const
{
    return FObjet->GetCouleurSombre();
}

void TGraphicTab::paintEvent(QPaintEvent*)
{
    FRegion = CreerRegion();
    QPainter p(this);
    const bool disponible = isEnabled() && FControle->isEnabled();
    const TColor fond = CouleurFondOnglet(disponible, EstCourant(), FSurvole, FControle->CouleurNonSelectionne(),
                                          FObjet->GetCouleurSombre(), GetCouleurSurvol());
    p.fillPath(FRegion, VersQColor(fond));
    const TPoliceOnglet police = PoliceEtat();
    p.setFont(police.Police);
    p.setPen(VersQColor(police.Couleur));
    const QPoint pos = GetPositionTexte();
    // drawText expects the baseline, so the ascent is added to the top given by GetPositionTexte.
    p.drawText(pos.x(), pos.y() + QFontMetrics(police.Police).ascent(), FTexte);
    PeindreSupplement(p);
}

void TGraphicTab::mousePressEvent(QMouseEvent* AEvent)
{
    // A press in a corner outside the rounded shape is ignored, although it lies within the
    // widget. While FEnfonce is set, Tic neither counts nor opens a menu.
    if (AEvent->button() == Qt::LeftButton && PointDansOnglet(AEvent->position().toPoint(), true))
        FEnfonce = true;
}

void TGraphicTab::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton || !FEnfonce)
        return;
    // Cleared before Cliquer, which may free this tab; nothing may touch the tab after that call.
    FEnfonce = false;
    if (rect().contains(AEvent->position().toPoint()))
        Cliquer();
}

void TGraphicTab::Cliquer()
{
    // Also checked when the postponed click comes back here, as the state may have changed in the
    // meantime.
    if (!isEnabled() || !FControle->isEnabled() || EstCourant())
        return;
    // The click ends a running input as any click elsewhere does, validated (what was typed is
    // kept), then changes the tab once the input's loop has returned: the screen that holds the
    // input goes with the tab. A box the validation opened (a value refused) holds the tab.
    if (TerminerSaisieEnCours(false)) {
        TUTabTimer::Instance().Arreter();
        ApresFinSaisie(
            [moi = QPointer<TGraphicTab>(this), modal = QPointer<QWidget>(QApplication::activeModalWidget())] {
                // Usually both sides are null and the click goes on. If a box has opened since,
                // the two differ and the click is dropped.
                if (moi && QApplication::activeModalWidget() == modal.data())
                    moi->Cliquer();
            });
        return;
    }
    if (!FControle->QueryPageActivate(this))
        return;
    TUTabTimer::Instance().Arreter();
    // The nodes' handlers may rebuild the strip, and free this tab with it.
    QPointer<TGraphicTab> moi(this);
    // Copied to a local because FControle cannot be read once the tab is freed; the same goes for
    // any other member after Activer until moi has been tested.
    TKXControleCollectionAffichage* controle = FControle;
    const bool active = FObjet->Activer(false, true);
    if (!moi)
        return;
    raise();
    if (!active)
        return;
    controle->Reorganiser();
    // Tested again because Reorganiser can run a descendant's ApresChangementModeTexte.
    if (moi)
        controle->PageActivate(this, false);
}

void TGraphicTab::EntreeSouris()
{
    if (!isEnabled() || !FControle->isEnabled())
        return;
    // Ends a hover left on another tab, for instance one whose exit was ignored while a popup was
    // open.
    for (TGraphicTab* autre : FControle->Onglets())
        if (autre != this && autre->FSurvole)
            autre->SortieSouris();
    FSurvole = true;
    FControle->PageEnter(this);
    update();
    // Must follow the loop above, since SortieSouris stops the timer when it was watching the
    // other tab.
    TUTabTimer::Instance().Surveiller(this);
}

void TGraphicTab::SortieSouris()
{
    // The cursor went onto the open menu: the tab stays hovered. The tab's own menu counts from
    // before it shows, since opening it takes the mouse from the tab first.
    if (QApplication::activePopupWidget() || FMenu)
        return;
    // Another tab may already be under watch, and its count must not be cut short.
    if (TUTabTimer::Instance().Onglet() == this)
        TUTabTimer::Instance().Arreter();
    FSurvole = false;
    FControle->PageLeave(this);
    update();
}

void TGraphicTab::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    EntreeSouris();
}

void TGraphicTab::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    if (isEnabled())
        SortieSouris();
}

void TGraphicTab::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // The context menu request opens the same menu without the hover delay. Ignoring the event
    // lets Qt pass it on to the strip when the node has nothing to show.
    if (AfficherMenu())
        AEvent->accept();
    else
        AEvent->ignore();
}

// Builds a fresh menu on each call, from the nodes as they stand. Returns nullptr when no child is
// visible or when filling the menu fails.
TKXPopupMenu* TGraphicTab::CreerMenu()
{
    TCollectionAffichage* enfants = FObjet->Enfants();
    if (!enfants || enfants->NombreVisibles() == 0)
        return nullptr;
    auto* menu = new TKXPopupMenu(this);
    menu->setObjectName(FObjet->ID);
    const TCouleursMenuOnglet c = CouleursMenuOnglet(FObjet->GetCouleurLight(), FObjet->GetCouleurMoyen());
    menu->Degrade = true;
    menu->BarColor = c.A;
    menu->EndGradientColor = c.B;
    menu->Color = c.A;
    menu->CheckedColor = FObjet->GetCouleurLight();
    menu->SelectedColor = FObjet->GetCouleurFoncee();
    menu->SelectedBorderColor = FObjet->GetCouleurFoncee();
    menu->SeparatorColor = FObjet->GetCouleurFoncee();
    menu->MenuItemHeight = 20;
    menu->BarWidth = 26;
    menu->FlatMenu = true;
    menu->OnPopupClosed = [this](QObject*) { MenuFerme(); };

    QPointer<TGraphicTab> onglet(this);
    // A std::function so that it can call itself for submenus. It captures by reference because it
    // runs only within this method; the actions outlive it and therefore copy onglet and enfant.
    std::function<void(TKXPopupMenu*, TCollectionAffichage*)> remplir = [&](TKXPopupMenu* AMenu,
                                                                            TCollectionAffichage* ACollection) {
        for (int i = 0; i < ACollection->Nombre(); ++i) {
            TObjetAffichage* enfant = ACollection->GetItemFromIndex(i);
            if (!enfant->Visible)
                continue;
            const QString libelle = LibelleElementMenu(enfant->Libelle, enfant->ID);
            QAction* action = nullptr;
            // A node whose children are all hidden becomes a plain item rather than an empty
            // submenu.
            if (enfant->Enfants() && enfant->Enfants()->NombreVisibles() > 0) {
                TKXPopupMenu* sous = AMenu->AjouterSousMenu(libelle);
                // The submenu's own action stands for it in the parent menu, so the icon and check
                // mark below apply to both kinds of entry.
                action = sous->menuAction();
                remplir(sous, enfant->Enfants());
            } else
                action = AMenu->AjouterElement(libelle, [onglet, enfant] {
                    if (!onglet || !onglet->FControle->QueryPageActivate(onglet))
                        return;
                    // Taken before Activer, which may rebuild the strip and free the tab that
                    // onglet points to.
                    TKXControleCollectionAffichage* controle = onglet->FControle;
                    if (enfant->Activer(true, true))
                        controle->Actualiser(true);
                });
            const QImage bitmap = enfant->GetBitmapMenu();
            if (!bitmap.isNull()) {
                QPixmap pixmap = QPixmap::fromImage(bitmap);
                // Magenta marks the transparent pixels of the bitmap, and the mask removes them
                // from the icon.
                pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
                action->setIcon(QIcon(pixmap));
            }
            if (FControle->CocheSurMenuObjetCourant && enfant->EstCourant()) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    };
    try {
        remplir(menu, enfants);
    } catch (...) {
        delete menu;
        // Without this, the timer would try the failing menu again at the next tick, 100 ms later.
        TUTabTimer::Instance().Arreter();
        return nullptr;
    }
    return menu;
}

bool TGraphicTab::AfficherMenu()
{
    // A menu already open counts as success, so repeated calls never stack a second one.
    if (FMenu)
        return true;
    TKXPopupMenu* menu = CreerMenu();
    if (!menu)
        return false;
    // Must come before PopupDepuis, since SortieSouris reads it while the menu is opening.
    FMenu = menu;
    menu->PopupDepuis(nullptr, GetPositionMenu());
    return true;
}

void TGraphicTab::MenuFerme()
{
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        SortieSouris();
    // Records the time of closing, which lets the next hovered tab skip the wait.
    TUTabTimer::Instance().MenuFerme();
    // Freed later, outside the menu's own code.
    if (FMenu)
        FMenu->deleteLater();
    FMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TUTabTimer

QTimer* TUTabTimer::Minuterie()
{
    if (!FTimer) {
        FTimer = new QTimer(qApp);
        FTimer->setInterval(Intervalle);
        QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Tic(); });
    }
    return FTimer;
}

TUTabTimer& TUTabTimer::Instance()
{
    // Allocated once and never destroyed, so a strip freed late at exit can still call it.
    static TUTabTimer* instance = new TUTabTimer;
    return *instance;
}

// Restarts the count from zero, even when the same tab is already being watched.
void TUTabTimer::Surveiller(TGraphicTab* AOnglet)
{
    FOnglet = AOnglet;
    FEcoule = 0;
    Minuterie()->start();
}

void TUTabTimer::Arreter()
{
    // Uses FTimer rather than Minuterie(), so that stopping never creates a timer. The time of the
    // last menu closing is kept.
    if (FTimer)
        FTimer->stop();
    FOnglet = nullptr;
    FEcoule = 0;
}

bool TUTabTimer::Actif() const
{
    return FTimer && FTimer->isActive();
}

void TUTabTimer::MenuFerme()
{
    if (FTimer)
        FTimer->stop();
    FOnglet = nullptr;
    // Starts a window of DelaiMenu. After a closing at 10000 ms, a tick at 11100 finds 1100 < 1500
    // and opens at once; a tick at 11600 finds 1600 and the normal count applies.
    FDerniereFermeture = QDateTime::currentMSecsSinceEpoch();
}

// Polls the cursor instead of relying on mouse events, which a popup takes away from the tab. Each
// tick ends in one outcome: stop, wait, close, open or end the hover.
void TUTabTimer::Tic()
{
    TGraphicTab* onglet = FOnglet;
    // The tab pointer is null once the tab has been freed. Watching also stops when another
    // application comes to the front, so no menu opens over it.
    if (!onglet || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        Arreter();
        return;
    }
    if (onglet->Enfonce())
        return;
    const QPoint curseur = QCursor::pos();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QWidget* sous = QApplication::widgetAt(curseur);
        // The cursor may be on the popup, on one of its children or on a submenu, which is a
        // separate QMenu window; in each case the menu stays open.
        if (sous == popup || (sous && popup->isAncestorOf(sous)) || qobject_cast<QMenu*>(sous))
            return;
        if (onglet->PointDansOnglet(curseur, false) || onglet->PointDansZoneMenu(curseur))
            return;
        // Elsewhere: the menu closes, as an Escape would have closed it.
        popup->close();
        return;
    }
    if (onglet->PointDansOnglet(curseur, false)) {
        // Zero means that no menu has closed yet, so the first hover waits the full delay.
        if (FDerniereFermeture != 0 && QDateTime::currentMSecsSinceEpoch() - FDerniereFermeture < DelaiMenu) {
            onglet->AfficherMenu();
            return;
        }
        // Tested before adding, so with the default delay ticks 1 to 15 raise the count from 0 to
        // 1500 and the menu opens on tick 16, after about 1.6 seconds.
        if (FEcoule >= DelaiMenu) {
            onglet->AfficherMenu();
            return;
        }
        FEcoule += Intervalle;
        return;
    }
    // Reached with no popup open and the cursor outside the tab's shape, which includes its cut
    // corners.
    onglet->SortieSouris();
}

} // namespace orv
