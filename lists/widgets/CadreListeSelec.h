#pragma once
// The selection list on screen: the skinned list's grid shows the model's columns, title rows,
// creation line and check column, paints every cell through the model's painters and hands its
// clicks back to the model's rules. The model never sees a widget; this is the only place both
// meet, so that everything it decides stays testable without a display.

#include "lists/model/ListeSelec.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QFrame>
#include <QImage>
#include <QTimer>
#include <array>
#include <memory>

namespace orv {

// The check column's five pictures in the order the model's painter takes them: green, green
// framed, grey, grey framed, empty framed.
const std::array<QImage, 5>& IconesCocheListeSelec();

// Where a drop lands: inside the grid the frame itself and the model's drop point, elsewhere the
// control under the cursor and the point in its coordinates; no target under the ghost.
struct TypeCibleDepotSelec
{
    const void* Cible = nullptr;
    QPoint Point;
    bool DansLaListe = false;
};

class TCadreListeSelec : public TKXSkinListe
{
public:
    explicit TCadreListeSelec(QWidget* AParent = nullptr, IContainerListeSelec* AContainer = nullptr);
    ~TCadreListeSelec() override;

    TListeSelec& Modele() const { return *FModele; }

    // While the grid scrolls, the controls over its cells are hidden and the grid is repainted
    // once the scroll has settled: the timer's tick or the release of a scroll bar ends it.
    bool DefilementEnCours() const { return FDefilementEnCours; }
    const QTimer& TimerDefilement() const { return *FTimerDefilement; }
    void FinDefilement();
    // The grid takes the model's row count and repaints; the model calls it through Repeindre.
    void Actualiser();
    // The grid's columns made again from the model's; the model asks through its hook when it
    // shares the widths out, a screen after it defined them.
    void ConstruireColonnes();
    // The model lays the list out with the grid's row height and line width and with the room
    // the skinned list's furniture takes around the grid, as they stand now.
    void ActualiserMetriques();

    // Into AParent at this position; a host's layout, not anchors, decides the rest.
    void Placer(QWidget* AParent, int ALeft, int ATop);
    // Font size 9 for the frame and the grid, rows 19 pixels high, no minimum width, and with
    // AAvecAscenseurs both bars.
    void AppliquerPresentationStandard(bool AAvecAscenseurs);
    // The grid's columns are being made again from the model's.
    bool ConstructionEnCours() const { return FConstructionEnCours; }
    // The bubble the model shows (a line that cannot be checked says why): at the mouse, at most
    // twice the frame's width; the next mouse-up in the list takes it away.
    void AfficherBulle(const QString& ATexte);
    TKXHintArrondiBlanc* Bulle() const { return FBulle.get(); }
    // The sort cursors on these grid columns (-1 leaves a cursor), without a sort event.
    void PlacerCurseursTri(int32_t APosition1, int32_t APosition2);
    // The colour of an indentation level in the list's colour set (the reference set before a
    // skin is given).
    TColor GetCouleurNiveau(int32_t ANiveau) const;
    // The band of the sort choice above the list: its popup button, its two captions, its popup.
    QFrame* PanelTri() const { return FPanelTri; }
    TKXFlatBoutonImage* BoutonPopupTri() const { return FBoutonPopupTri; }
    TKXLabel* LabelPar() const { return FLabelPar; }
    TKXLabel* LabelTri() const { return FLabelTri; }
    TKXPopupMenu* PopupTri() const { return FPopupTri; }

    TypeCibleDepotSelec CibleDepot(const QPoint& AGlobal) const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    // The grid as the model's options want it; the CSV button hidden (a host may keep it).
    virtual void AppliquerOptions();

private:
    void BrancherSuppressionEtDeplacement();
    void AppliquerSkinChoixTri(TKXbsSkinData* ASkin);
    void CreerPanelTri();
    void ActualiserChoixTri();
    void SelectionnerGrille(const TypeLignesSelec& ALignes);
    void DebutDefilement();

    std::unique_ptr<TListeSelec> FModele;
    QFrame* FPanelTri = nullptr;
    TKXFlatBoutonImage* FBoutonPopupTri = nullptr;
    TKXLabel* FLabelPar = nullptr;
    TKXLabel* FLabelTri = nullptr;
    TKXPopupMenu* FPopupTri = nullptr;
    std::unique_ptr<TKXHintArrondiBlanc> FBulle;
    bool FSynchronisation = false;
    bool FConstructionEnCours = false;
    bool FPlacementTri = false;
    QTimer* FTimerDefilement;
    bool FDefilementEnCours = false;
};

} // namespace orv
