#pragma once
// The navigation strip of the main window: a work group's tabs in the group's colours, and,
// right of the current tab's caption, one picture button per visible display of that tab. A band
// under the strip carries a pointer under the pressed display button. Clicking a tab activates it
// and lays its display buttons out one after the other; clicking a display button activates
// that display and tells the owner, which shows the display's screen.

#include "skin/model/GroupeDeTravail.h"
#include "skin/model/ReglesNavigation.h"
#include "skin/widgets/KXControleCollectionAffichage.h"
#include "skin/widgets/KXFlatBoutonImage.h"

#include <QPointer>
#include <vector>

namespace orv {

// A flat button whose moves leave the strip's layout alone (Qt never realigns a parent on a
// child's move: the class marks the display buttons).
class TKXFlatBoutonImageOptim : public TKXFlatBoutonImage
{
public:
    using TKXFlatBoutonImage::TKXFlatBoutonImage;
    // The display's position in its collection (hidden displays count).
    int Tag = 0;
};

class TKXControleOngletsEtAffichages : public TKXControleCollectionAffichage
{
public:
    explicit TKXControleOngletsEtAffichages(QWidget* AParent = nullptr);
    ~TKXControleOngletsEtAffichages() override;

    TGroupeDeTravail* GroupeDeTravail() const { return FGroupeDeTravail; }
    void SetOnglets(TOnglets* AOnglets);
    TOnglets* GetOnglets() const;

    void SetHauteurOnglet(int AValeur) override;
    void InitialiserCouleursPolices() override;
    void ViderOnglets() override;
    void OrdonnerOnglets() override;
    void PageActivate(TGraphicTab* AOnglet, bool ASansAnimation) override;
    void Actualiser(bool AConserverOnglets) override;
    void ApresChangementModeTexte() override;

    void ConstruireBoutonsAffichages(TGraphicTab* AOnglet, bool ASansAnimation);
    // With animation the buttons appear one after the other, 10 ms apart, on a timer; the shared
    // placement flag refuses every activation meanwhile.
    void PlacerBoutonsAffichages(TGraphicTab* AOnglet, bool ASansAnimation);
    bool QueryAffichageActivate(TAffichage* AAffichage);
    void ClicBoutonAffichage(QObject* ASender);
    void EntreeBoutonAffichage(QObject* ASender);
    void SortieBoutonAffichage(QObject* ASender);

    const std::vector<TKXFlatBoutonImageOptim*>& BoutonsAffichages() const { return FBoutonsAffichages; }
    TKXFlatBoutonImageOptim* GetBoutonEnfonce() const;
    TKXFlatBoutonImageOptim* GetBoutonAffichage(const TAffichage* AAffichage) const;
    TKXFlatBoutonImageOptim* BoutonSurvole() const { return FBoutonSurvole; }
    bool ReconstructionBoutons() const { return FReconstructionBoutons; }
    TGraphicTab* OngletCourant() const;

    TNotifyActionObjetAffichage OnAffichageActivate;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void SurChangementActivation() override;

private:
    void EtapePlacement(int AGeneration);
    void FinirPlacement();
    void LibererBoutons();

    TGroupeDeTravail* FGroupeDeTravail = nullptr;
    std::vector<TKXFlatBoutonImageOptim*> FBoutonsAffichages;
    bool FReconstructionBoutons = false;
    TKXFlatBoutonImageOptim* FBoutonSurvole = nullptr;
    // The placement under way on this strip: its buttons' order and positions, and a generation
    // that a rebuild of the buttons moves on, so that a pending step of the old buttons stops.
    TSequencePlacement FSequence;
    QPointer<TGraphicTab> FOngletPlace;
    bool FPlacementEnCours = false;
    int FGeneration = 0;
};

class TGraphicOnglet : public TGraphicTab
{
public:
    TGraphicOnglet(TKXControleOngletsEtAffichages* AControle, TOnglet* AOnglet);

    TOnglet* Onglet() const;
    int NombreAffichagesVisibles() const;
    // The caption's own width: its text + the margin + the radius, at least 40; the display
    // buttons lie beyond it.
    int LargeurLegende() const;

    int GetLargeur(int AModeTexte) const override;
    QPoint GetPositionTexte() const override;
    QPainterPath CreerRegion() const override;
    bool PointDansZoneMenu(const QPoint& APointEcran) const override;
    QPoint GetPositionMenu() const override;
    TColor GetCouleurSurvol() const override;
    bool EstDisponible() const override { return true; }
    // The current tab's own part only: its display buttons are not the tab.
    bool PointDansOnglet(const QPoint& APoint, bool AClient) const override;

protected:
    void PeindreSupplement(QPainter& APainter) override;

private:
    bool CourantDisponible() const;
    TKXControleOngletsEtAffichages* Bande() const;
};

} // namespace orv
