/*
 * Builds, places and paints the display buttons that sit over the current tab, and gives the tabs
 * their size, hit zones and extra painting. An activation goes through PageActivate to
 * ConstruireBoutonsAffichages, which replaces the buttons, then PlacerBoutonsAffichages, which
 * works out their positions, and EtapePlacement, which shows one button per call until
 * FinirPlacement. A placement raises a flag shared between strips, so whatever cuts it short must
 * lower that flag. FReconstructionBoutons holds back the pointer painting, in the strip and in the
 * tab, until the pressed button has its place.
 */
#include "skin/widgets/KXControleOngletsEtAffichages.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace orv {

// ---------------------------------------------------------------------------------------------
// TKXControleOngletsEtAffichages

TKXControleOngletsEtAffichages::TKXControleOngletsEtAffichages(QWidget* AParent)
    : TKXControleCollectionAffichage(AParent)
{
    // PlacerBoutonsAffichages casts its tab to TGraphicOnglet without a check, so this factory
    // must go on returning that class.
    ClasseOnglet = [](TKXControleCollectionAffichage* AControle, TObjetAffichage* AObjet) -> TGraphicTab* {
        return new TGraphicOnglet(static_cast<TKXControleOngletsEtAffichages*>(AControle), AsObjet<TOnglet>(AObjet));
    };
    InitialiserCouleursPolices();
    Chevauchement = 0;
    // Inside the constructor this call reaches this class's own override, which already adds 15
    // pixels; the resize below adds the other 15.
    SetHauteurOnglet(21);
    MargeTexte = 6;
    RayonCourbure = 5;
    // A strip made in code: 21 + 3 + 15, and 15 more; a form sets its own height afterwards.
    resize(width(), height() + 15);
}

// FPlacementEnCours tells whether the raised flag is this strip's own; a placement running on
// another strip is left alone.
TKXControleOngletsEtAffichages::~TKXControleOngletsEtAffichages()
{
    // A placement cut short by the strip's end must not leave every strip refusing activations.
    if (FPlacementEnCours)
        SetPlacement(false);
    LibererBoutons();
}

// The 15 pixels added to the height are the band that paintEvent fills at the bottom of the strip.
void TKXControleOngletsEtAffichages::SetHauteurOnglet(int AValeur)
{
    TKXControleCollectionAffichage::SetHauteurOnglet(AValeur);
    resize(width(), height() + 15);
}

void TKXControleOngletsEtAffichages::InitialiserCouleursPolices()
{
    CouleurFont = TColor(0);
    FontCourant.Couleur = clWhite;
    FontInactif.Couleur = clGray;
    FontSurvol.Couleur = TColor(0);
}

// The work group is found as the owner of the tab collection. With a null collection or another
// kind of owner, the colours set earlier stay and paintEvent draws no band.
void TKXControleOngletsEtAffichages::SetOnglets(TOnglets* AOnglets)
{
    FGroupeDeTravail = AOnglets ? dynamic_cast<TGroupeDeTravail*>(AOnglets->Owner()) : nullptr;
    if (FGroupeDeTravail) {
        const TJeuxCouleurs jeux = FGroupeDeTravail->LireJeuxCouleurs();
        FontInactif.Couleur = jeux.CouleurLegere;
        SetColor(jeux.CouleurMoyen1);
        SetCouleurNonSelectionne(jeux.CouleurMoyen1);
    }
    SetCollectionAffichage(AOnglets);
}

TOnglets* TKXControleOngletsEtAffichages::GetOnglets() const
{
    return AsObjet<TOnglets>(FCollectionAffichage);
}

TGraphicTab* TKXControleOngletsEtAffichages::OngletCourant() const
{
    return FCollectionAffichage ? GetGraphicsObjetAffichage(FCollectionAffichage->ObjetAffichageCourant()) : nullptr;
}

// Moving the generation on makes a timer step still pending for the old buttons return at once,
// rather than index the new list. The hovered button is forgotten here too, since it points into
// the list being deleted.
void TKXControleOngletsEtAffichages::LibererBoutons()
{
    ++FGeneration;
    FBoutonSurvole = nullptr;
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        delete b;
    FBoutonsAffichages.clear();
}

// The placement has to be finished before the buttons go: LibererBoutons changes the generation,
// so the pending step would return without lowering the shared flag.
void TKXControleOngletsEtAffichages::ViderOnglets()
{
    if (FPlacementEnCours)
        FinirPlacement();
    LibererBoutons();
    TKXControleCollectionAffichage::ViderOnglets();
}

// The buttons lie over the right part of the current tab, so they are raised again once the tabs
// have been ordered.
void TKXControleOngletsEtAffichages::OrdonnerOnglets()
{
    TKXControleCollectionAffichage::OrdonnerOnglets();
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        b->raise();
}

// The old buttons are hidden and the strip repainted at once, without a pointer, before the owner
// is told. The new buttons come last, after the owner's handler has run.
void TKXControleOngletsEtAffichages::PageActivate(TGraphicTab* AOnglet, bool ASansAnimation)
{
    TKXControleCollectionAffichage::PageActivate(AOnglet, ASansAnimation);
    FReconstructionBoutons = true;
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        b->hide();
    repaint();
    if (OnAffichageActivate) {
        auto* onglet = dynamic_cast<TOnglet*>(AOnglet->Objet());
        OnAffichageActivate(this, onglet ? onglet->GetAffichages()->AffichageCourant() : nullptr);
    }
    ConstruireBoutonsAffichages(AOnglet, ASansAnimation);
}

// Button positions derive from the tab's x and caption width, so they are worked out again after a
// refresh, without animation.
void TKXControleOngletsEtAffichages::Actualiser(bool AConserverOnglets)
{
    TKXControleCollectionAffichage::Actualiser(AConserverOnglets);
    if (TGraphicTab* t = OngletCourant())
        PlacerBoutonsAffichages(t, true);
}

void TKXControleOngletsEtAffichages::ApresChangementModeTexte()
{
    if (TGraphicTab* t = OngletCourant())
        PlacerBoutonsAffichages(t, true);
}

// The buttons are rebuilt, not just moved. On a disabled strip the new ones stay hidden, because
// each is created hidden and PlacerBoutonsAffichages refuses to place them.
void TKXControleOngletsEtAffichages::SurChangementActivation()
{
    TKXControleCollectionAffichage::SurChangementActivation();
    ConstruireBoutonsAffichages(OngletCourant(), true);
}

void TKXControleOngletsEtAffichages::ConstruireBoutonsAffichages(TGraphicTab* AOnglet, bool ASansAnimation)
{
    // The area under the old pressed button is invalidated while its position can still be read.
    // The 4 pixels on either side match the rectangle that paintEvent fills.
    if (TKXFlatBoutonImageOptim* p = GetBoutonEnfonce())
        update(QRect(p->x() - 4, 0, p->width() + 8, height()));
    // A placement of the old buttons stops here.
    if (FPlacementEnCours)
        FinirPlacement();
    LibererBoutons();
    if (!AOnglet)
        return;
    auto* onglet = AsObjet<TOnglet>(AOnglet->Objet());
    TAffichages* affichages = onglet->GetAffichages();
    for (int i = 0; i < affichages->Nombre(); ++i) {
        TAffichage* affichage = affichages->GetItemFromIndex(i);
        if (!affichage->Visible)
            continue;
        auto* b = new TKXFlatBoutonImageOptim(this);
        b->hide();
        b->SetTransparent(affichage->Transparent);
        b->SetTransparentColor(affichage->TransparentColor);
        b->SetImage(affichage->Image, true);
        // The y is settled here for good: EtapePlacement changes only x. Until then the hidden
        // button waits at x = -20.
        b->move(-20, HautBoutonAffichage(AOnglet->y(), AOnglet->height(), b->height()));
        b->setToolTip(affichage->Description);
        b->SetGroupIndex(1);
        b->SetEnfonce(affichage->EstCourant());
        // The index counts hidden displays, as ClicBoutonAffichage hands it back to
        // GetItemFromIndex. With displays 0, 1 and 2 where 1 is hidden, the two buttons carry 0
        // and 2.
        b->Tag = i;
        b->OnClick = [this](QObject* s) { ClicBoutonAffichage(s); };
        b->OnMouseEnter = [this](QObject* s) { EntreeBoutonAffichage(s); };
        b->OnMouseLeave = [this](QObject* s) { SortieBoutonAffichage(s); };
        FBoutonsAffichages.push_back(b);
    }
    PlacerBoutonsAffichages(AOnglet, ASansAnimation);
}

void TKXControleOngletsEtAffichages::PlacerBoutonsAffichages(TGraphicTab* AOnglet, bool ASansAnimation)
{
    // A placement on any strip blocks this one, as the flag is shared. The buttons then keep their
    // present place and visibility.
    if (Placement() || !isEnabled() || !AOnglet || !AOnglet->isEnabled())
        return;
    SetPlacement(true);
    FPlacementEnCours = true;
    std::vector<int> largeurs;
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        largeurs.push_back(b->width());
    auto* onglet = static_cast<TGraphicOnglet*>(AOnglet);
    // The widths are in the order of FBoutonsAffichages, so the index the sequence returns is also
    // the button's index in that list.
    FSequence = TSequencePlacement(PositionsBoutonsAffichages(AOnglet->x(), onglet->LargeurLegende(), largeurs),
                                   ASansAnimation);
    FOngletPlace = AOnglet;
    // All buttons are laid out before the call returns, so no activation can slip in between two
    // steps.
    if (ASansAnimation) {
        while (!FSequence.Termine())
            EtapePlacement(FGeneration);
        FinirPlacement();
        return;
    }
    // Each button 10 ms after the previous one, the loop running in between: nothing sleeps.
    const int generation = FGeneration;
    // With the strip as context object, Qt drops the timer if the strip is destroyed first. The
    // captured generation covers the other case, a rebuild of the buttons.
    QTimer::singleShot(FSequence.Delai(), this, [this, generation] { EtapePlacement(generation); });
}

// Places the next button of the sequence and, when there is a delay, starts the timer for the one
// after. A step from an older generation, or one that comes after the placement has ended, does
// nothing.
void TKXControleOngletsEtAffichages::EtapePlacement(int AGeneration)
{
    if (AGeneration != FGeneration || !FPlacementEnCours)
        return;
    int gauche = 0;
    const int i = FSequence.Suivant(gauche);
    // With no buttons any index is out of range, so a tab without visible displays still ends its
    // placement and lowers the flag.
    if (i < 0 || size_t(i) >= FBoutonsAffichages.size()) {
        FinirPlacement();
        return;
    }
    TKXFlatBoutonImageOptim* b = FBoutonsAffichages[size_t(i)];
    b->move(gauche, b->y());
    b->raise();
    b->show();
    // FOngletPlace is a QPointer: it becomes null if the tab is deleted between two timer steps.
    b->setEnabled(FOngletPlace ? FOngletPlace->isEnabled() : false);
    // The pointer can be painted from here on, as the pressed button has just reached its final x.
    if (b->GetEnfonce()) {
        FReconstructionBoutons = false;
        update(QRect(b->x() - 4, 0, b->width() + 8, height()));
        if (FOngletPlace)
            FOngletPlace->update();
    }
    if (FSequence.Delai() > 0) {
        b->repaint();
        if (FSequence.Termine())
            FinirPlacement();
        else
            QTimer::singleShot(FSequence.Delai(), this, [this, AGeneration] { EtapePlacement(AGeneration); });
    }
}

void TKXControleOngletsEtAffichages::FinirPlacement()
{
    FPlacementEnCours = false;
    SetPlacement(false);
    update();
    if (FOngletPlace)
        FOngletPlace->update();
}

// Refuses during a placement on any strip. Otherwise the owner's handler may clear the answer,
// which is yes by default.
bool TKXControleOngletsEtAffichages::QueryAffichageActivate(TAffichage* AAffichage)
{
    if (Placement())
        return false;
    if (!OnQueryPageActivate)
        return true;
    bool activer = true;
    OnQueryPageActivate(this, AAffichage, activer);
    return activer;
}

// The display is looked up by the button's Tag in the current tab's collection. If the handler or
// the display refuses, the button of the display that is still current is pressed again.
void TKXControleOngletsEtAffichages::ClicBoutonAffichage(QObject* ASender)
{
    auto* bouton = dynamic_cast<TKXFlatBoutonImageOptim*>(ASender);
    auto* onglet =
        FCollectionAffichage ? dynamic_cast<TOnglet*>(FCollectionAffichage->ObjetAffichageCourant()) : nullptr;
    TAffichage* affichage = onglet && bouton ? onglet->GetAffichages()->GetItemFromIndex(bouton->Tag) : nullptr;
    if (!affichage)
        return;
    if (QueryAffichageActivate(affichage) && affichage->Activer(false, true)) {
        if (OnAffichageActivate)
            OnAffichageActivate(this, affichage);
    } else if (TKXFlatBoutonImageOptim* b = GetBoutonAffichage(onglet->GetAffichages()->AffichageCourant()))
        b->SetEnfonce(true); // the click is undone
    // The clicked button may now be the pressed one, which has its own pointer, so the hover
    // pointer is dropped.
    FBoutonSurvole = nullptr;
    update();
    if (TGraphicTab* t = OngletCourant())
        t->update();
}

// A pressed button is not recorded as hovered, since it already carries a pointer.
void TKXControleOngletsEtAffichages::EntreeBoutonAffichage(QObject* ASender)
{
    auto* bouton = dynamic_cast<TKXFlatBoutonImageOptim*>(ASender);
    if (!bouton || bouton->GetEnfonce())
        return;
    FBoutonSurvole = bouton;
    update(QRect(bouton->x(), height() - 10, bouton->width(), 10));
}

// The sender is ignored: the recorded button gives the area to repaint, which must be read before
// the record is cleared.
void TKXControleOngletsEtAffichages::SortieBoutonAffichage(QObject*)
{
    if (!FBoutonSurvole)
        return;
    update(QRect(FBoutonSurvole->x(), height() - 10, FBoutonSurvole->width(), 10));
    FBoutonSurvole = nullptr;
}

TKXFlatBoutonImageOptim* TKXControleOngletsEtAffichages::GetBoutonEnfonce() const
{
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        if (b->GetEnfonce())
            return b;
    return nullptr;
}

// Matches on the index alone, so AAffichage must belong to the tab whose buttons are shown. A
// hidden display has no button and gives null.
TKXFlatBoutonImageOptim* TKXControleOngletsEtAffichages::GetBoutonAffichage(const TAffichage* AAffichage) const
{
    if (!AAffichage)
        return nullptr;
    const int index = AAffichage->IndexDansCollection();
    for (TKXFlatBoutonImageOptim* b : FBoutonsAffichages)
        if (b->Tag == index)
            return b;
    return nullptr;
}

// At a height of 54, the dark band starts at y 39 and the light one covers it from y 44, leaving 5
// dark rows on top. The light rectangle under the pressed button starts at y 39 and bridges those
// rows, joining button and band.
void TKXControleOngletsEtAffichages::paintEvent(QPaintEvent* AEvent)
{
    TKXControleCollectionAffichage::paintEvent(AEvent);
    if (!FGroupeDeTravail)
        return;
    const TJeuxCouleurs jeux = FGroupeDeTravail->LireJeuxCouleurs();
    const int ch = height();
    const int cw = width();
    QPainter p(this);
    p.fillPath(FormeBande(QRect(8, ch - 15, cw - 16, 15)), VersQColor(jeux.CouleurSombre));
    p.fillPath(FormeBande(QRect(8, ch - 10, cw - 16, 10)), VersQColor(jeux.CouleurLight));
    if (FReconstructionBoutons)
        return;
    p.setPen(Qt::NoPen);
    if (TKXFlatBoutonImageOptim* b = GetBoutonEnfonce(); b && !b->isHidden()) {
        p.fillRect(QRect(b->x() - 4, ch - 15, b->width() + 8, 10), VersQColor(jeux.CouleurLight));
        p.setBrush(VersQColor(jeux.CouleurFoncee));
        p.drawPolygon(PointeurBouton(b->x(), b->width(), ch));
    }
    if (FBoutonSurvole && !FBoutonSurvole->isHidden()) {
        p.setBrush(VersQColor(jeux.CouleurFoncee));
        p.drawPolygon(PointeurBouton(FBoutonSurvole->x(), FBoutonSurvole->width(), ch));
    }
}

// ---------------------------------------------------------------------------------------------
// TGraphicOnglet

TGraphicOnglet::TGraphicOnglet(TKXControleOngletsEtAffichages* AControle, TOnglet* AOnglet)
    : TGraphicTab(AControle, AOnglet)
{}

// This cast and the one in Bande rest on the constructor, which accepts no other types.
TOnglet* TGraphicOnglet::Onglet() const
{
    return static_cast<TOnglet*>(FObjet);
}

TKXControleOngletsEtAffichages* TGraphicOnglet::Bande() const
{
    return static_cast<TKXControleOngletsEtAffichages*>(FControle);
}

int TGraphicOnglet::NombreAffichagesVisibles() const
{
    return Onglet()->GetAffichages()->NombreVisibles();
}

// True when the tab shows real buttons; PeindreSupplement paints small marks for its displays in
// the other cases.
bool TGraphicOnglet::CourantDisponible() const
{
    return EstCourant() && isEnabled() && FControle->isEnabled();
}

// The buttons start from this width and PointDansOnglet stops at it, so the caption and the
// buttons do not compete for a click.
int TGraphicOnglet::LargeurLegende() const
{
    return LargeurOnglet(LargeurTexte(Texte()), FControle->MargeTexte, FControle->RayonCourbure);
}

int TGraphicOnglet::GetLargeur(int AModeTexte) const
{
    return LargeurOngletAffichages(TGraphicTab::GetLargeur(AModeTexte), NombreAffichagesVisibles(), CourantDisponible(),
                                   FControle->MargeTexte, FControle->RayonCourbure);
}

QPoint TGraphicOnglet::GetPositionTexte() const
{
    const int hauteurTexte = QFontMetrics(PoliceEtat().Police).height();
    return QPoint(
        FControle->MargeTexte,
        HautTexteOngletAffichages(height(), hauteurTexte, NombreAffichagesVisibles() > 0, CourantDisponible()));
}

QPainterPath TGraphicOnglet::CreerRegion() const
{
    return RegionOngletAffichages(width(), height(), FControle->RayonCourbure);
}

// On the current tab only the caption counts. With a caption 71 wide in a tab 140 wide, x = 70 is
// inside and x = 71 is not.
bool TGraphicOnglet::PointDansOnglet(const QPoint& APoint, bool AClient) const
{
    if (!EstCourant())
        return TGraphicTab::PointDansOnglet(APoint, AClient);
    const QPoint p = AClient ? APoint : mapFromGlobal(APoint);
    return QRect(0, 0, LargeurLegende(), height()).contains(p);
}

// The zone is the 5 rows just under the tab, outside its own rectangle. For a height of 21 it
// covers y 21 to 25, and GetPositionMenu opens at 26, right below.
bool TGraphicOnglet::PointDansZoneMenu(const QPoint& APointEcran) const
{
    return QRect(0, height(), width(), 5).contains(mapFromGlobal(APointEcran));
}

QPoint TGraphicOnglet::GetPositionMenu() const
{
    return mapToGlobal(QPoint(0, height() + 5));
}

TColor TGraphicOnglet::GetCouleurSurvol() const
{
    return FControle->CouleurNonSelectionne();
}

// The available current tab gets a light backing behind its pressed button; the others get one
// mark set for their visible displays and perhaps a separator. Without a work group there are no
// colours to paint with, so nothing is added.
void TGraphicOnglet::PeindreSupplement(QPainter& APainter)
{
    TGroupeDeTravail* groupe = Onglet()->GetGroupeDeTravail();
    if (!groupe)
        return;
    const TJeuxCouleurs jeux = groupe->LireJeuxCouleurs();
    if (CourantDisponible()) {
        if (Bande()->ReconstructionBoutons())
            return;
        if (!Onglet()->Actif)
            APainter.fillRect(QRect(0, 0, 2, height()), VersQColor(jeux.CouleurFoncee));
        // Button positions are in strip coordinates, hence the subtraction of the tab's own x and
        // y. QRect includes both corners: a tab at 100 with a button at 180, 16 wide, fills x 76
        // to 99, which is 24 pixels, the same width as the strip's rectangle below.
        if (TKXFlatBoutonImageOptim* b = Bande()->GetBoutonEnfonce(); b && !b->isHidden())
            APainter.fillRect(
                QRect(QPoint(b->x() - x() - 4, b->y() - y() - 2), QPoint(b->x() - x() + b->width() + 3, height() - 1)),
                VersQColor(jeux.CouleurLight));
        return;
    }
    const TColor marque = Onglet()->Actif ? jeux.CouleurFoncee : jeux.CouleurLegere;
    for (const QRect& r : MarquesAffichages(NombreAffichagesVisibles(), FControle->MargeTexte, height()))
        APainter.fillRect(r, VersQColor(marque));
    // The separator, unless the tab left of this one is the active current tab.
    bool precedentCourantActif = false;
    TCollectionAffichage* collection = Onglet()->Collection();
    // Walks left past hidden tabs and stops at the first visible one. With tab 0 current, tab 1
    // hidden and this one at 2, the answer comes from tab 0.
    for (int i = Onglet()->IndexDansCollection() - 1; collection && i >= 0; --i) {
        TObjetAffichage* n = collection->GetItemFromIndex(i);
        if (!n->Visible)
            continue;
        precedentCourantActif = n->EstCourant() && n->Actif;
        break;
    }
    if (SeparateurOnglet(Onglet()->IndexParmiVisibles(), precedentCourantActif))
        APainter.fillRect(QRect(0, 0, 2, height()), VersQColor(jeux.CouleurFoncee));
}

} // namespace orv
