#pragma once
// The skinned list's geometry and scroll rules without a widget: where the band, the two panels
// and the inner grid go, how much empty room after the last column or row is taken back, how the
// skinned bars map onto the grid's extents, and the level buttons' rules. The widgets apply what
// these answer.

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

// Height of the sort band while a key is in use, and width (height) of a side panel.
inline constexpr int32_t HAUTEUR_BANDEAU_TRI = 13;
inline constexpr int32_t EPAISSEUR_PANNEAU_LISTE = 17;

struct TypeDispositionListe
{
    QRect Bandeau;
    QRect PanneauDroit;
    QRect PanneauBas;
    QRect Grille;
    // The bottom-right corner is rounded only while both panels show.
    bool CoinArrondi = false;
};

TypeDispositionListe DisposerListe(int32_t ALargeur, int32_t AHauteur, bool ABandeauVisible, bool APanneauDroitVisible,
                                   bool APanneauBasVisible);

// The extents of one direction of the grid: the column widths (row heights) by index, how many
// lead as fixed, how many trail as fixed (columns only) and the line width between them.
struct TypeEtenduesGrille
{
    std::vector<int32_t> Tailles;
    int32_t Fixes = 0;
    int32_t FixesFin = 0;
    int32_t Ligne = 1;
};

// The left column (top row) that still shows the last scrolling one when the grid is scrolled
// past it, or nothing when the current one may stay. The column scan starts at the last scrolling
// column even with right fixed columns (the first system began RightFixedCols columns too early
// and kept empty room on screen).
std::optional<int32_t> AjusterDefilementFinColonnes(const TypeEtenduesGrille& AColonnes, int32_t ALargeurClient,
                                                    int32_t AColGauche);
std::optional<int32_t> AjusterDefilementFinLignes(const TypeEtenduesGrille& ALignes, int32_t AHauteurClient,
                                                  int32_t ALigneHaut);

// Sum of width + line over the scrolling columns, without the line after the last; 0 without any.
int32_t EtendueDefilable(const TypeEtenduesGrille& AEtendues);
// The grid's size less each fixed column's width + line; 0 at least.
int32_t EtendueVisible(const TypeEtenduesGrille& AEtendues, int32_t ATailleGrille);
// 1 + width + line of the scrolling columns scrolled off before APremier (left column, top row).
int32_t PositionSynchronisee(const TypeEtenduesGrille& AEtendues, int32_t APremier);

struct TypeBarreListe
{
    int32_t Min = 1;
    int32_t Max = 1;
    int32_t PageSize = 1;
    int32_t Position = 1;
    bool Active = false;
};

// The bar recomputed from the extents, its position kept.
TypeBarreListe ActualiserBarre(TypeBarreListe ABarre, int32_t ADefilable, int32_t AVisible);

// The high word of the scroll message the grid receives for a bar code (0 line up, 1 line down,
// 2 page up, 3 page down), or nothing when the bar does not scroll; AEnPixels sends the raw position
// (a one-column grid scrolls by pixels).
std::optional<int32_t> PositionMessageDefilement(const TypeBarreListe& ABarre, int32_t ACode, bool AEnPixels);

// The column (row) a dragged thumb shows first: the one whose addition reaches the position, or
// the next one at the very end of the bar.
int32_t PremierSelonBarre(const TypeEtenduesGrille& AEtendues, const TypeBarreListe& ABarre);

// The free caption zone shows over the empty data area only on an unscrolled grid whose empty
// area is at least the caption's height + 4.
bool ZoneLibreAffichable(bool AVisible, const QString& ACaption, const QRect& AZone, bool AGrilleDefilee,
                         int32_t AHauteurCaption);

// The level buttons of the right panel: slots 0..4 carry the levels NombreNiveaux..1, slot 5 is
// the no-cumulation button (level 0).
class TNiveauxListe
{
public:
    static constexpr int32_t MAX_NIVEAUX = 5;
    static constexpr int32_t SLOT_SANS_CUMUL = 5;

    int32_t NombreNiveaux() const { return FNombre; }
    int32_t NiveauCourant() const { return FCourant; }
    bool SansCumulExiste() const { return FSansCumulExiste; }
    bool SansCumulVisible() const { return FSansCumulExiste && FSansCumulVisible; }

    // 0..5 only; the current level then becomes n below 2, else 1 (refused as any level is).
    void SetNombreNiveaux(int32_t ANombre);
    // Accepted within 0..NombreNiveaux, 0 only with the no-cumulation button shown.
    void SetNiveauCourant(int32_t ANiveau);
    void SetAvecBoutonSansCumul(bool AValeur);
    // A click on a slot (its tag).
    void ClicNiveau(int32_t ATag);

    // The caption of slot 0..4, empty for a slot that does not exist.
    QString LibelleSlot(int32_t ASlot) const;
    // The picture name of slot 0..5.
    static QString ImageSlot(int32_t ASlot);
    // The slot of a level (0 the no-cumulation one), -1 when it has no button.
    int32_t SlotDuNiveau(int32_t ANiveau) const;

private:
    int32_t FNombre = 0;
    int32_t FCourant = 0;
    bool FSansCumulExiste = false;
    bool FSansCumulVisible = false;
};

} // namespace orv
