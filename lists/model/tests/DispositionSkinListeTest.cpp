// The skinned list's layout, the room taken back after the last column or row, the bars over the
// grid's extents and the level buttons, without a display.

#include "lists/model/DispositionSkinListe.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct CasDisposition
{
    const char* Nom;
    bool Bandeau, Droit, Bas;
    QRect Bandeau_, Droit_, Bas_, Grille;
    bool Coin;
};

TEST(DispositionSkinListe, RectanglesSelonPanneauxEtBandeau)
{
    // A list of 200 × 100.
    const CasDisposition cas[] = {
        {"deux panneaux", false, true, true, QRect(1, 1, 198, 0), QRect(183, 0, 17, 83), QRect(0, 83, 183, 17),
         QRect(1, 1, 182, 82), true},
        {"panneau du bas seul", false, false, true, QRect(1, 1, 198, 0), QRect(200, 0, 0, 83), QRect(0, 83, 200, 17),
         QRect(1, 1, 198, 82), false},
        {"panneau de droite seul", false, true, false, QRect(1, 1, 198, 0), QRect(183, 0, 17, 100),
         QRect(0, 100, 183, 0), QRect(1, 1, 182, 98), false},
        {"aucun panneau", false, false, false, QRect(1, 1, 198, 0), QRect(200, 0, 0, 100), QRect(0, 100, 200, 0),
         QRect(1, 1, 198, 98), false},
        {"bandeau de tri", true, true, true, QRect(1, 1, 198, 13), QRect(183, 14, 17, 69), QRect(0, 83, 183, 17),
         QRect(1, 15, 182, 68), true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto d = DisposerListe(200, 100, c.Bandeau, c.Droit, c.Bas);
        EXPECT_EQ(d.Bandeau, c.Bandeau_);
        EXPECT_EQ(d.PanneauDroit, c.Droit_);
        EXPECT_EQ(d.PanneauBas, c.Bas_);
        EXPECT_EQ(d.Grille, c.Grille);
        EXPECT_EQ(d.CoinArrondi, c.Coin);
    }
}

TEST(DispositionSkinListe, DefilementFinReprendLaPlaceVide)
{
    // Five columns of 40 with a 1-pixel line: 41 each.
    TypeEtenduesGrille colonnes{{40, 40, 40, 40, 40}, 0, 0, 1};
    // 124 pixels show three columns: the last must stay at the right edge from column 2 on.
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 124, 4), std::optional<int32_t>(2));
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 124, 2), std::nullopt);
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 124, 1), std::nullopt);
    // Everything fits: back to the first column.
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 500, 3), std::optional<int32_t>(0));

    // A fixed column is never scrolled to, and its width is kept aside.
    colonnes.Fixes = 1;
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 124, 4), std::optional<int32_t>(3));
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 500, 3), std::optional<int32_t>(1));

    // Rows: the room is the client height + the line width.
    const TypeEtenduesGrille lignes{{20, 20, 20, 20, 20, 20}, 1, 0, 1};
    EXPECT_EQ(AjusterDefilementFinLignes(lignes, 62, 5), std::optional<int32_t>(4));
    EXPECT_EQ(AjusterDefilementFinLignes(lignes, 62, 4), std::nullopt);
    EXPECT_EQ(AjusterDefilementFinLignes(lignes, 1000, 3), std::optional<int32_t>(1));
}

TEST(DispositionSkinListe, DefilementFinAvecColonnesFixesADroite)
{
    // Six columns, the last one fixed at the right; 165 pixels hold the fixed one and three more.
    // The scan starts at the last scrolling column (index 4): scrolled to 4, the grid comes back
    // to 2 so that columns 2, 3, 4 fill the room. Starting one column early would stop at 1 and
    // leave column 4 cut off, or bring back a left column that hides nothing.
    const TypeEtenduesGrille colonnes{{40, 40, 40, 40, 40, 40}, 0, 1, 1};
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 165, 4), std::optional<int32_t>(2));
    EXPECT_EQ(AjusterDefilementFinColonnes(colonnes, 165, 2), std::nullopt);
    // A right fixed column wider than the room is not taken off.
    const TypeEtenduesGrille large{{40, 40, 40, 300}, 0, 1, 1};
    EXPECT_EQ(AjusterDefilementFinColonnes(large, 124, 2), std::optional<int32_t>(0));
}

TEST(DispositionSkinListe, EtenduesEtBarres)
{
    const TypeEtenduesGrille colonnes{{30, 40, 40, 40, 40, 40}, 1, 0, 1};
    EXPECT_EQ(EtendueDefilable(colonnes), 5 * 41 - 1);
    EXPECT_EQ(EtendueVisible(colonnes, 100), 100 - 31);
    EXPECT_EQ(EtendueVisible(colonnes, 20), 0);
    EXPECT_EQ(EtendueDefilable(TypeEtenduesGrille{{30}, 1, 0, 1}), 0);
    EXPECT_EQ(PositionSynchronisee(colonnes, 1), 1);
    EXPECT_EQ(PositionSynchronisee(colonnes, 3), 1 + 2 * 41);

    // Content narrower than the page: the bar is disabled.
    const auto etroite = ActualiserBarre({}, 120, 300);
    EXPECT_EQ(etroite.Max, 120);
    EXPECT_EQ(etroite.PageSize, 120);
    EXPECT_FALSE(etroite.Active);
    EXPECT_FALSE(ActualiserBarre({}, 0, 0).Active);
    auto barre = ActualiserBarre({1, 1, 1, 57, false}, 204, 100);
    EXPECT_TRUE(barre.Active);
    EXPECT_EQ(barre.Position, 57);
    EXPECT_EQ(barre.PageSize, 100);
}

TEST(DispositionSkinListe, MessagesDeDefilement)
{
    const TypeBarreListe barre{1, 204, 100, 50, true};
    struct
    {
        const char* Nom;
        TypeBarreListe Barre;
        int32_t Code;
        bool EnPixels;
        std::optional<int32_t> Attendu;
    } cas[] = {
        {"ligne suivante", barre, 1, false, 50 * 0x7FFF / 104},
        {"une colonne: position brute", barre, 3, true, 50},
        {"page plus grande que tout", {1, 100, 100, 1, false}, 1, false, std::nullopt},
        {"déjà au bout", {1, 204, 100, 105, true}, 1, false, std::nullopt},
        {"au bout, ligne précédente", {1, 204, 100, 105, true}, 0, false, 0x7FFF},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(PositionMessageDefilement(c.Barre, c.Code, c.EnPixels), c.Attendu);
    }
}

TEST(DispositionSkinListe, PouceTireMontreLaColonneAtteinte)
{
    // Five columns of 41 (204 pixels), a page of 45: the end of the bar is position 160.
    const TypeEtenduesGrille colonnes{{40, 40, 40, 40, 40}, 0, 0, 1};
    const auto barre = ActualiserBarre({}, EtendueDefilable(colonnes), 45);
    struct
    {
        int32_t Position, Colonne;
    } cas[] = {{1, 0}, {41, 0}, {42, 0}, {43, 1}, {159, 3}, {160, 4}};
    for (const auto& c : cas) {
        auto b = barre;
        b.Position = c.Position;
        EXPECT_EQ(PremierSelonBarre(colonnes, b), c.Colonne) << c.Position;
    }
}

TEST(DispositionSkinListe, ZoneLibre)
{
    const QRect zone(1, 40, 100, 30);
    EXPECT_TRUE(ZoneLibreAffichable(true, QStringLiteral("Aucune ligne"), zone, false, 13));
    EXPECT_FALSE(ZoneLibreAffichable(true, QStringLiteral("Aucune ligne"), zone, true, 13)) << "grille défilée";
    EXPECT_FALSE(ZoneLibreAffichable(true, QStringLiteral("Aucune ligne"), zone, false, 27)) << "trop basse";
    EXPECT_TRUE(ZoneLibreAffichable(true, QStringLiteral("Aucune ligne"), zone, false, 26));
    EXPECT_FALSE(ZoneLibreAffichable(true, QString(), zone, false, 13));
    EXPECT_FALSE(ZoneLibreAffichable(false, QStringLiteral("Aucune ligne"), zone, false, 13));
    EXPECT_FALSE(ZoneLibreAffichable(true, QStringLiteral("x"), QRect(1, 40, -5, 40), false, 1));
}

TEST(DispositionSkinListe, BoutonsDeNiveau)
{
    TNiveauxListe n;
    n.SetNombreNiveaux(3);
    EXPECT_EQ(n.NombreNiveaux(), 3);
    EXPECT_EQ(n.NiveauCourant(), 1);
    EXPECT_EQ(n.LibelleSlot(0), QStringLiteral("3"));
    EXPECT_EQ(n.LibelleSlot(1), QStringLiteral("2"));
    EXPECT_EQ(n.LibelleSlot(2), QStringLiteral("1"));
    EXPECT_EQ(n.LibelleSlot(3), QString());
    EXPECT_EQ(TNiveauxListe::ImageSlot(0), QStringLiteral("CumulLight"));
    EXPECT_EQ(TNiveauxListe::ImageSlot(2), QStringLiteral("CumulMoyen"));
    EXPECT_EQ(TNiveauxListe::ImageSlot(5), QStringLiteral("CumulSans"));
    n.ClicNiveau(1);
    EXPECT_EQ(n.NiveauCourant(), 2);

    // Out of range: nothing changes.
    for (int32_t refuse : {6, -1, 3}) {
        n.SetNombreNiveaux(refuse);
        EXPECT_EQ(n.NombreNiveaux(), 3);
        EXPECT_EQ(n.NiveauCourant(), 2);
    }
    // Level 0 needs the no-cumulation button shown.
    n.SetNiveauCourant(0);
    EXPECT_EQ(n.NiveauCourant(), 2);
    n.SetAvecBoutonSansCumul(true);
    EXPECT_EQ(n.SlotDuNiveau(0), TNiveauxListe::SLOT_SANS_CUMUL);
    n.ClicNiveau(TNiveauxListe::SLOT_SANS_CUMUL);
    EXPECT_EQ(n.NiveauCourant(), 0);
    EXPECT_EQ(n.SlotDuNiveau(1), 2);
    EXPECT_EQ(n.SlotDuNiveau(4), -1);
    n.SetNiveauCourant(4);
    EXPECT_EQ(n.NiveauCourant(), 0);

    // Back to no level: the no-cumulation button goes and the level stays as it was.
    n.SetNombreNiveaux(0);
    EXPECT_FALSE(n.SansCumulExiste());
    EXPECT_EQ(n.NiveauCourant(), 0);
    n.SetAvecBoutonSansCumul(true);
    EXPECT_FALSE(n.SansCumulExiste()) << "no button without levels";
    n.SetNombreNiveaux(1);
    EXPECT_EQ(n.NiveauCourant(), 1);
}

} // namespace
