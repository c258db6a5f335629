/*
 * Computes the geometry and scrolling of a list with its own scroll panels, and keeps the state of
 * its level buttons. DisposerListe divides the area between strip, grid and panels. The scrolling
 * functions work on extents, meaning item sizes plus one grid line each, with fixed items kept
 * apart from those that scroll. EtendueDefilable and EtendueVisible provide the measures for
 * ActualiserBarre, while PositionSynchronisee and PremierSelonBarre convert between first item and
 * bar position. TNiveauxListe maps levels to button slots in reverse order.
 */
#include "lists/model/DispositionSkinListe.h"

#include <algorithm>

namespace orv {

TypeDispositionListe DisposerListe(int32_t ALargeur, int32_t AHauteur, bool ABandeauVisible, bool APanneauDroitVisible,
                                   bool APanneauBasVisible)
{
    const int32_t b = ABandeauVisible ? HAUTEUR_BANDEAU_TRI : 0;
    const int32_t bord = ABandeauVisible ? 1 : 0;
    const int32_t v = APanneauDroitVisible ? EPAISSEUR_PANNEAU_LISTE : 0;
    const int32_t h = APanneauBasVisible ? EPAISSEUR_PANNEAU_LISTE : 0;
    const int32_t hauteurBandeau = ABandeauVisible ? b + 1 : 0;
    TypeDispositionListe d;
    d.Bandeau = QRect(1, 1, ALargeur - 2, b);
    // The right panel ends above the bottom one and the bottom panel ends left of the right one,
    // which leaves the corner free when both are shown.
    d.PanneauDroit = QRect(ALargeur - v, b + bord, v, AHauteur - h - hauteurBandeau);
    d.PanneauBas = QRect(0, AHauteur - h, ALargeur - v, h);
    // Without strip or panels a 200 by 100 area gives a grid at (1, 1) of 198 by 98, one pixel
    // being left on each side.
    d.Grille = QRect(1, b + bord + 1, APanneauDroitVisible ? ALargeur - 18 : ALargeur - 2,
                     APanneauBasVisible ? AHauteur - b - bord - 18 : AHauteur - b - bord - 2);
    d.CoinArrondi = APanneauDroitVisible && APanneauBasVisible;
    return d;
}

namespace {

int32_t Taille(const TypeEtenduesGrille& AEtendues, int32_t AIndex)
{
    return AIndex >= 0 && AIndex < int32_t(AEtendues.Tailles.size()) ? AEtendues.Tailles[size_t(AIndex)] : 0;
}

int32_t Nombre(const TypeEtenduesGrille& AEtendues)
{
    return int32_t(AEtendues.Tailles.size());
}

int32_t TailleFixes(const TypeEtenduesGrille& AEtendues)
{
    int32_t total = 0;
    for (int32_t i = 0; i < std::min(AEtendues.Fixes, Nombre(AEtendues)); ++i)
        total += Taille(AEtendues, i) + AEtendues.Ligne;
    return total;
}

// From ADernier leftwards (upwards) down to the fixed ones, the leftmost index whose extent still
// fits the room left beside the fixed ones.
std::optional<int32_t> PremierMontrantDernier(const TypeEtenduesGrille& AEtendues, int32_t ADernier, int32_t AReste)
{
    // AReste still includes the fixed items, hence the comparison with their total. With sizes of
    // 20, lines of 1, one fixed item and 100 of room, three items fit: 79, 58, 37, and the next
    // would leave 16, less than 21.
    const int32_t fixes = TailleFixes(AEtendues);
    std::optional<int32_t> premier;
    for (int32_t k = ADernier; k >= AEtendues.Fixes; --k) {
        const int32_t t = Taille(AEtendues, k) + AEtendues.Ligne;
        if (AReste - t < fixes)
            break;
        AReste -= t;
        premier = k;
    }
    return premier;
}

} // namespace

// Proposes a new first column when the last ones would leave empty room at the end. Ten columns of
// 20 with lines of 1, one of them fixed, in a width of 101 fit from index 7: a left column of 8
// moves back to 7, while 7 or less gives no change.
std::optional<int32_t> AjusterDefilementFinColonnes(const TypeEtenduesGrille& AColonnes, int32_t ALargeurClient,
                                                    int32_t AColGauche)
{
    int32_t reste = ALargeurClient - AColonnes.Ligne;
    const int32_t n = Nombre(AColonnes);
    // Columns fixed at the end take their room first, since they stay in view wherever the list is
    // scrolled.
    for (int32_t i = n - AColonnes.FixesFin; i < n; ++i) {
        const int32_t t = Taille(AColonnes, i) + AColonnes.Ligne;
        if (t >= reste)
            break;
        reste -= t;
    }
    const auto premier = PremierMontrantDernier(AColonnes, n - AColonnes.FixesFin - 1, reste);
    if (premier && *premier < AColGauche && *premier >= AColonnes.Fixes)
        return premier;
    return std::nullopt;
}

std::optional<int32_t> AjusterDefilementFinLignes(const TypeEtenduesGrille& ALignes, int32_t AHauteurClient,
                                                  int32_t ALigneHaut)
{
    // One line is added to the height because the grid line under the last row need not fit: five
    // rows of 20 need 104, not 105.
    const auto premier = PremierMontrantDernier(ALignes, Nombre(ALignes) - 1, AHauteurClient + ALignes.Ligne);
    if (premier && *premier < ALigneHaut && *premier >= ALignes.Fixes)
        return premier;
    return std::nullopt;
}

int32_t EtendueDefilable(const TypeEtenduesGrille& AEtendues)
{
    int32_t total = 0;
    for (int32_t i = AEtendues.Fixes; i < Nombre(AEtendues); ++i)
        total += Taille(AEtendues, i) + AEtendues.Ligne;
    // The line after the last item is not counted: three items of 20 with lines of 1 make 62.
    return total > 0 ? total - AEtendues.Ligne : 0;
}

int32_t EtendueVisible(const TypeEtenduesGrille& AEtendues, int32_t ATailleGrille)
{
    return std::max(0, ATailleGrille - TailleFixes(AEtendues));
}

int32_t PositionSynchronisee(const TypeEtenduesGrille& AEtendues, int32_t APremier)
{
    // Positions start at 1, the Min of the bar. With items of 20 and lines of 1, the second
    // scrolling item stands at 22.
    int32_t position = 1;
    for (int32_t i = AEtendues.Fixes; i < APremier; ++i)
        position += Taille(AEtendues, i) + AEtendues.Ligne;
    return position;
}

// Keeps 1 <= PageSize <= Max, and the bar is active only when the page is smaller than Max. For 80
// to scroll and 100 visible, PageSize becomes 80 and the bar is inactive. Position is left as
// received.
TypeBarreListe ActualiserBarre(TypeBarreListe ABarre, int32_t ADefilable, int32_t AVisible)
{
    ABarre.Min = 1;
    ABarre.Max = std::max(1, ADefilable);
    ABarre.PageSize = std::max(1, std::min(AVisible, ABarre.Max));
    ABarre.Active = ABarre.Max - ABarre.Min >= ABarre.PageSize;
    return ABarre;
}

std::optional<int32_t> PositionMessageDefilement(const TypeBarreListe& ABarre, int32_t ACode, bool AEnPixels)
{
    // Besides having nothing to scroll, this case would make the divisor below zero.
    if (ABarre.PageSize >= ABarre.Max)
        return std::nullopt;
    if (ACode != 0 && ABarre.Position + ABarre.PageSize - 1 >= ABarre.Max)
        return std::nullopt;
    if (AEnPixels)
        return ABarre.Position;
    // Scales to 0x7FFF: Max 300, PageSize 100 and Position 100 give 16383. The product is made in
    // 64 bits because it can exceed 32 bits for long lists, and the cap covers positions beyond
    // Max - PageSize.
    const int64_t pouce = int64_t(ABarre.Position) * 0x7FFF / (ABarre.Max - ABarre.PageSize);
    return int32_t(std::min<int64_t>(pouce, 0x7FFF));
}

int32_t PremierSelonBarre(const TypeEtenduesGrille& AEtendues, const TypeBarreListe& ABarre)
{
    const int32_t n = Nombre(AEtendues);
    int32_t a = 1;
    int32_t k = AEtendues.Fixes;
    for (; k < n; ++k) {
        a += Taille(AEtendues, k) + AEtendues.Ligne;
        if (a >= ABarre.Position)
            break;
    }
    k = std::min(k, n - 1);
    // At the very end of the bar, position 201 for Max 300 and PageSize 100, one more item is
    // passed if there is one.
    if (ABarre.Position == ABarre.Max - ABarre.PageSize + 1 && k + 1 < n)
        ++k;
    // With no scrolling item, n - 1 falls below the fixed count, so the result is raised to it.
    return std::max(k, AEtendues.Fixes);
}

bool ZoneLibreAffichable(bool AVisible, const QString& ACaption, const QRect& AZone, bool AGrilleDefilee,
                         int32_t AHauteurCaption)
{
    return AVisible && !ACaption.isEmpty() && AZone.width() >= 0 && AZone.height() >= 0 && !AGrilleDefilee &&
           AZone.height() >= AHauteurCaption + 4;
}

void TNiveauxListe::SetNombreNiveaux(int32_t ANombre)
{
    if (ANombre < 0 || ANombre > MAX_NIVEAUX || ANombre == FNombre)
        return;
    // The count must be stored first, as SetNiveauCourant checks the level against it. A change of
    // count goes back to level 1 when there are levels.
    FNombre = ANombre;
    if (ANombre == 0) {
        FSansCumulExiste = false;
        FSansCumulVisible = false;
    }
    SetNiveauCourant(ANombre < 2 ? ANombre : 1);
}

void TNiveauxListe::SetNiveauCourant(int32_t ANiveau)
{
    if (ANiveau < 0 || ANiveau > FNombre || ANiveau == FCourant)
        return;
    // Level 0 is the one without cumulation and can be chosen only while its button is visible.
    if (ANiveau == 0 && !SansCumulVisible())
        return;
    FCourant = ANiveau;
}

void TNiveauxListe::SetAvecBoutonSansCumul(bool AValeur)
{
    if (AValeur && FNombre <= 0)
        return;
    // Once created the button is merely shown or hidden; it ceases to exist when the number of
    // levels becomes 0.
    if (FSansCumulExiste)
        FSansCumulVisible = AValeur;
    else if (AValeur)
        FSansCumulExiste = FSansCumulVisible = true;
}

// Slots run from the highest level down: with three levels, tag 0 selects level 3 and tag 2 level
// 1. Other tags are ignored.
void TNiveauxListe::ClicNiveau(int32_t ATag)
{
    if (ATag == SLOT_SANS_CUMUL)
        SetNiveauCourant(0);
    else if (ATag >= 0 && ATag < FNombre)
        SetNiveauCourant(FNombre - ATag);
}

QString TNiveauxListe::LibelleSlot(int32_t ASlot) const
{
    return ASlot >= 0 && ASlot < FNombre ? QString::number(FNombre - ASlot) : QString();
}

QString TNiveauxListe::ImageSlot(int32_t ASlot)
{
    static const std::array<const char*, 6> noms = {"CumulLight", "CumulClair",  "CumulMoyen",
                                                    "CumulFonce", "CumulSombre", "CumulSans"};
    return ASlot >= 0 && ASlot < int32_t(noms.size()) ? QString::fromLatin1(noms[size_t(ASlot)]) : QString();
}

// The inverse of ClicNiveau, with -1 for a level that has no slot. Level 0 keeps its slot while
// its button is hidden, because existence is tested here rather than visibility.
int32_t TNiveauxListe::SlotDuNiveau(int32_t ANiveau) const
{
    if (ANiveau == 0)
        return FSansCumulExiste ? SLOT_SANS_CUMUL : -1;
    if (ANiveau < 0 || ANiveau > FNombre)
        return -1;
    return FNombre - ANiveau;
}

} // namespace orv
