// The grid without a window: its counts and fixed counts, extents, current cell, the draw
// information, hit tests, scroll mapping, column sizing and what a paint draws.

#include "lists/model/ZubCustomAbstractList.h"
#include "lists/model/tests/CanvasEnregistreur.h"
#include "platform/graphique/CouleursSysteme.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

class Grille : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
};

// A 5 x 5 grid whose client is 200 x 100 (the control less its single border).
struct TGrilleEssai : TZubDrawAbstractList
{
    TGrilleEssai() { SetTaille(204, 104); }
};

TEST_F(Grille, ComptesEtComptesFixes)
{
    TGrilleEssai g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Options(), 0x081F);
    EXPECT_EQ(g.ZubOptions(), AvecMultiSelec);

    // FixedCols may reach ColCount - 1, RightFixedCols may fill the rest, FixedRows may equal RowCount.
    g.SetFixedCols(4);
    EXPECT_THROW(g.SetFixedCols(5), EInvalidListOperation);
    EXPECT_THROW(g.SetFixedCols(-1), EInvalidListOperation);
    g.SetFixedCols(3);
    g.SetRightFixedCols(2);
    EXPECT_THROW(g.SetRightFixedCols(3), EInvalidListOperation);
    g.SetRightFixedCols(0);
    g.SetFixedRows(5);
    EXPECT_THROW(g.SetFixedRows(6), EInvalidListOperation);
    try {
        g.SetFixedRows(6);
    } catch (const EInvalidListOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le nombre de lignes fixes doit être inférieur au nombre de lignes"));
    }
    g.SetFixedRows(1);

    // ColCount 0 is allowed and clears the fixed columns; a negative count is 1; RowCount below 1 is 1.
    g.SetColCount(0);
    EXPECT_EQ(g.ColCount(), 0);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.RightFixedCols(), 0);
    g.SetColCount(-3);
    EXPECT_EQ(g.ColCount(), 1);
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 1);

    // A count at or below FixedCols brings it to the count less one.
    g.SetColCount(6);
    g.SetFixedCols(4);
    g.SetColCount(3);
    EXPECT_EQ(g.FixedCols(), 2);
}

TEST_F(Grille, CreationDonneUneLigneFixeEtSansSelectionRetireLaMultiSelection)
{
    TGrilleEssai g;
    g.SetFixedRows(0);
    g.SetZubOptions(AvecCreation | AvecMultiSelec | SansSelection);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.ZubOptions(), AvecCreation | SansSelection);
    EXPECT_TRUE(g.EstLigneCreation(0));
    EXPECT_FALSE(g.RequeteSelection({1, 2}));
    EXPECT_TRUE(g.RequeteCreation({1, 0}));
    EXPECT_FALSE(g.RequeteCreation({1, 1}));
}

TEST_F(Grille, LesRequetesSuiventLeursOptionsEtSontAccepteesSansEvenement)
{
    TGrilleEssai g;
    EXPECT_FALSE(g.RequeteSuppression({1, 1}));
    g.SetZubOptions(AvecSuppression | AvecModification | AvecDeplacement);
    EXPECT_TRUE(g.RequeteSuppression({1, 1}));
    EXPECT_FALSE(g.RequeteSuppression({0, 1})); // a fixed column
    EXPECT_FALSE(g.RequeteSuppression({1, 0})); // a fixed row
    EXPECT_TRUE(g.RequeteModification({0, 0}));
    EXPECT_TRUE(g.RequeteDeplacement({2, 3}));
    EXPECT_TRUE(g.RequeteSelection({1, 1}));
    EXPECT_FALSE(g.RequeteSelection({0, 1}));
    g.SetZubOptions(AvecSelectionFixedCol);
    EXPECT_TRUE(g.RequeteSelection({0, 1}));
    g.SurRequeteSelection = [](TZubCustomAbstractList&, const TListCoord& c) { return c.Y != 2; };
    EXPECT_FALSE(g.RequeteSelection({1, 2}));
    g.EditionEnCours = true;
    EXPECT_FALSE(g.RequeteSelection({1, 1}));
}

TEST_F(Grille, EtenduesParDefautMinimumEtStockage)
{
    TGrilleEssai g;
    EXPECT_FALSE(g.LargeursStockees());
    EXPECT_EQ(g.GetColWidths(2), 64);
    EXPECT_EQ(g.GetColWidths(99), 64);
    EXPECT_EQ(g.GetRowHeights(2), 19);

    g.SetColWidths(2, 3); // raised to the minimum
    EXPECT_TRUE(g.LargeursStockees());
    EXPECT_EQ(g.GetColWidths(2), 5);
    g.SetColWidths(1, 40);
    EXPECT_THROW(g.SetColWidths(5, 10), EInvalidListOperation);
    EXPECT_THROW(g.SetRowHeights(-1, 10), EInvalidListOperation);

    // Raising the minimum raises the stored widths and the default width.
    g.SetDefaultColWidth(8);
    EXPECT_FALSE(g.LargeursStockees());
    g.SetColWidths(1, 40);
    g.SetDefaultMinColWidth(50);
    EXPECT_EQ(g.DefaultColWidth(), 50);
    EXPECT_EQ(g.GetColWidths(0), 50);
    EXPECT_EQ(g.GetColWidths(1), 50);

    // New columns take the default width.
    g.SetColCount(7);
    EXPECT_EQ(g.GetColWidths(6), 50);
    EXPECT_TRUE(g.GetTabStops(6));
    g.SetTabStops(6, false);
    EXPECT_FALSE(g.GetTabStops(6));
    g.SetColCount(8);
    EXPECT_TRUE(g.GetTabStops(7));
}

struct TGrilleRefusante : TGrilleEssai
{
    int Appels = 0;
    void SizeChanged(int32_t, int32_t) override
    {
        ++Appels;
        throw EInvalidListOperation(QStringLiteral("refusé"));
    }
};

TEST_F(Grille, UnChangementDeTailleRefuseRendLesComptes)
{
    TGrilleRefusante g;
    g.SetRowHeights(4, 30);
    EXPECT_THROW(g.SetRowCount(12), EInvalidListOperation);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.GetRowHeights(4), 30);
    EXPECT_EQ(g.Appels, 1);
    EXPECT_THROW(g.SetColCount(2), EInvalidListOperation);
    EXPECT_EQ(g.ColCount(), 5);
}

TEST_F(Grille, AjusterTailleInsereRetireEtRefuseTropDeSuppressions)
{
    TGrilleEssai g;
    g.SetRowCount(10);
    g.SetRowHeights(2, 30);
    g.SetRowHeights(6, 40);
    g.DeplacerCourant(1, 7, true, false);
    EXPECT_THROW(g.AjusterTaille(8, -3, true), EInvalidListOperation);
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.Row(), 7);

    // Three rows removed at 5: the current row 7 lay in the span and moves to 5; entries from 5 on
    // take the default.
    g.AjusterTaille(5, -3, true);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.GetRowHeights(2), 30);
    EXPECT_EQ(g.GetRowHeights(5), 19);
    // Two inserted before it shift it.
    g.AjusterTaille(1, 2, true);
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_EQ(g.Row(), 7);
    g.AjusterTaille(0, 0, true);
    EXPECT_EQ(g.RowCount(), 9);
}

TEST_F(Grille, CourantAncreEtSelection)
{
    TGrilleEssai g;
    EXPECT_EQ(g.Courant(), (TListCoord{1, 1}));
    EXPECT_THROW(g.DeplacerCourant(5, 1, true, false), EInvalidListOperation);
    EXPECT_THROW(g.DeplacerCourant(1, -1, true, false), EInvalidListOperation);
    // goRangeSelect keeps the anchor when asked.
    g.DeplacerCourant(3, 4, false, false);
    EXPECT_EQ(g.Courant(), (TListCoord{3, 4}));
    EXPECT_EQ(g.Ancre(), (TListCoord{1, 1}));
    g.SetOptions(g.Options() & TListOptions(~goRangeSelect));
    g.DeplacerCourant(2, 2, false, false);
    EXPECT_EQ(g.Ancre(), (TListCoord{2, 2}));
    // A refusing SelectCell leaves everything.
    g.OnSelectCell = [](TZubCustomAbstractList&, int32_t, int32_t ARow, bool& AOk) { AOk = ARow != 3; };
    g.DeplacerCourant(2, 3, true, false);
    EXPECT_EQ(g.Courant(), (TListCoord{2, 2}));

    g.SelectionnerLigne(4);
    g.SelectionnerLigne(2);
    g.SelectionnerLigne(4);
    EXPECT_EQ(g.NombreLignesSelectionnees(), 2);
    EXPECT_EQ(g.GetLigneSelectionnee(1), 2u);
    EXPECT_EQ(g.GetLigneSelectionnee(2), 4u);
    EXPECT_EQ(g.GetLigneSelectionnee(3), 0u);
    EXPECT_EQ(g.GetLigneSelectionnee(0), 0u);
    g.DeselectionnerLigne(2);
    EXPECT_FALSE(g.EstLigneSelectionnee(2));
}

TEST_F(Grille, InformationsDeDessin)
{
    TGrilleEssai g;
    const TypeInfosDessin infos = g.CalculerInfosDessin();
    EXPECT_EQ(infos.Horz.LargeurLigne, 1);
    EXPECT_EQ(infos.Horz.LimiteFixe, 65);
    EXPECT_EQ(infos.Horz.EtendueGrille, 200);
    EXPECT_EQ(infos.Horz.DerniereVisible, 2);
    EXPECT_EQ(infos.Horz.LimiteDerniereVisible, 195);
    EXPECT_EQ(infos.Horz.LimiteGrille, 200); // the columns overflow
    EXPECT_EQ(infos.Vert.LimiteFixe, 20);
    EXPECT_EQ(infos.Vert.DerniereVisible, 4);
    EXPECT_EQ(infos.Vert.LimiteGrille, 100);
    EXPECT_EQ(g.VisibleColCount(), 2);
    EXPECT_EQ(g.VisibleRowCount(), 4);

    // Without line options no line counts; in skin mode the extent gains the line width.
    g.SetOptions(goRangeSelect);
    EXPECT_EQ(g.CalculerInfosDessin().Horz.LimiteFixe, 64);
    g.SetOptions(0x081F);
    g.SetModeSkin(true);
    EXPECT_EQ(g.CalculerInfosDessin().Horz.EtendueGrille, 201);
    g.SetModeSkin(false);

    // A right fixed column that fits is taken off the extent.
    g.SetRightFixedCols(1);
    EXPECT_EQ(g.CalculerInfosDessin().Horz.EtendueGrille, 135);
    EXPECT_FALSE(g.CalculerInfosDessin().ColonnesToutesVisibles);
}

TEST_F(Grille, RectanglesEtCellulesSousLaSouris)
{
    TGrilleEssai g;
    EXPECT_EQ(g.RectangleCellule(1, 1), QRect(65, 20, 64, 19));
    EXPECT_EQ(g.RectangleCellule(0, 0), QRect(0, 0, 64, 19));
    EXPECT_EQ(g.RectangleCellule(3, 1), QRect(195, 20, 5, 19)); // cut at the client
    EXPECT_TRUE(g.RectangleCellule(4, 1).isEmpty());
    EXPECT_EQ(g.RectangleBloc(1, 1, 2, 2), QRect(65, 20, 129, 39));

    struct Cas
    {
        int X, Y;
        TListCoord Attendu;
    };
    for (const Cas& c :
         {Cas{0, 0, {0, 0}}, Cas{64, 0, {0, 0}}, Cas{65, 0, {1, 0}}, Cas{129, 19, {1, 0}}, Cas{130, 20, {2, 1}},
          Cas{199, 99, {3, 4}}, Cas{200, 5, {-1, -1}}, Cas{5, 100, {-1, -1}}, Cas{-1, 5, {-1, -1}}}) {
        EXPECT_EQ(g.CelluleSousSouris(c.X, c.Y), c.Attendu) << c.X << "," << c.Y;
    }

    // Scrolled by one column: the first scrolling cell is column 2; a block from column 1 starts there.
    g.SetColGauche(2);
    EXPECT_TRUE(g.RectangleCellule(1, 1).isEmpty());
    EXPECT_EQ(g.RectangleBloc(1, 1, 2, 1), QRect(65, 20, 64, 19));
    EXPECT_EQ(g.CelluleSousSouris(70, 30), (TListCoord{2, 1}));
    EXPECT_EQ(g.CelluleSousSouris(10, 30), (TListCoord{0, 1}));
}

TEST_F(Grille, GeometrieSurDesEtenduesChoisies)
{
    // Lines 3 wide, column 1 20 wide, row 2 40 high: each cell starts after its neighbour's line.
    TGrilleEssai g;
    g.SetListLineWidth(3);
    g.SetColWidths(1, 20);
    g.SetRowHeights(2, 40);
    const TypeInfosDessin infos = g.CalculerInfosDessin();
    EXPECT_EQ(infos.Horz.LimiteFixe, 67);
    EXPECT_EQ(infos.Vert.LimiteFixe, 22);
    EXPECT_EQ(infos.Horz.DerniereVisible, 2);
    EXPECT_EQ(infos.Horz.LimiteDerniereVisible, 157);
    EXPECT_EQ(infos.Vert.DerniereVisible, 2);
    EXPECT_EQ(infos.Vert.LimiteGrille, 100);
    EXPECT_EQ(g.RectangleCellule(2, 2), QRect(90, 44, 64, 40));
    EXPECT_EQ(g.RectangleCellule(3, 3), QRect(157, 87, 43, 13)); // cut by the client
    EXPECT_EQ(g.RectangleBloc(1, 1, 1, 1, true), QRect(67, 22, 23, 22));
    struct Cas
    {
        int X, Y;
        TListCoord Attendu;
    };
    // A line belongs to the cell before it.
    for (const Cas& c : {Cas{86, 43, {1, 1}}, Cas{87, 44, {1, 2}}, Cas{89, 86, {1, 2}}, Cas{90, 87, {2, 3}},
                         Cas{66, 21, {0, 0}}, Cas{67, 22, {1, 1}}}) {
        EXPECT_EQ(g.CelluleSousSouris(c.X, c.Y), c.Attendu) << c.X << "," << c.Y;
    }
}

TEST_F(Grille, ColonnesDroitesFixesEpingleesOuALaSuite)
{
    TGrilleEssai g;
    g.SetColCount(8);
    g.SetRightFixedCols(1);
    // Overflow: column 7 is pinned at the extent.
    EXPECT_EQ(g.RectangleCellule(7, 1), QRect(135, 20, 64, 19));
    EXPECT_EQ(g.CelluleSousSouris(140, 25), (TListCoord{7, 1}));
    EXPECT_EQ(g.CelluleSousSouris(134, 25), (TListCoord{2, 1}));
    // Everything fits: the right fixed column follows the others, and answers hits there.
    g.SetTaille(700, 104);
    EXPECT_TRUE(g.CalculerInfosDessin().ColonnesToutesVisibles);
    EXPECT_EQ(g.RectangleCellule(7, 1), QRect(455, 20, 64, 19));
    EXPECT_EQ(g.CelluleSousSouris(460, 25), (TListCoord{7, 1}));
}

TEST_F(Grille, EchelleDeDefilementEtRequetes)
{
    TGrilleEssai g;
    g.SetRowCount(10000);
    const TListCoord max = g.CalculerHautGaucheMax();
    EXPECT_EQ(max.Y, 9996); // the last four rows fill the client
    EXPECT_EQ(max.X, 3);
    EXPECT_EQ(g.PositionDefilementVertical(), 0);

    struct Cas
    {
        TypeActionDefilement Action;
        int32_t Position;
        int32_t Depart;
        int32_t TopRow;
    };
    for (const Cas& c :
         {Cas{TypeActionDefilement::adLigneBas, 0, 1, 2}, Cas{TypeActionDefilement::adLigneHaut, 0, 1, 1},
          Cas{TypeActionDefilement::adPageBas, 0, 1, 5}, Cas{TypeActionDefilement::adPageHaut, 0, 9996, 9992},
          Cas{TypeActionDefilement::adPageHaut, 0, 3, 1}, Cas{TypeActionDefilement::adPosition, 32767, 1, 9996},
          Cas{TypeActionDefilement::adPosition, 16384, 1, 4999}, Cas{TypeActionDefilement::adSuivi, 0, 500, 1},
          Cas{TypeActionDefilement::adBas, 0, 1, 9996}, Cas{TypeActionDefilement::adHaut, 0, 40, 1},
          Cas{TypeActionDefilement::adLigneBas, 0, 9996, 9996}}) {
        g.SetLigneHaut(c.Depart);
        g.ModifierDefilement(true, c.Action, c.Position);
        EXPECT_EQ(g.TopRow(), c.TopRow) << int(c.Action) << " depuis " << c.Depart;
    }
    g.SetLigneHaut(9996);
    EXPECT_EQ(g.PositionDefilementVertical(), 32767);
    g.SetLigneHaut(4999);
    EXPECT_EQ(g.PositionDefilementVertical(), 16385);

    // The thumb dragged moves the list only with goThumbTracking; an edit in progress stops all.
    g.SetOptions(g.Options() & TListOptions(~goThumbTracking));
    g.ModifierDefilement(true, TypeActionDefilement::adSuivi, 32767);
    EXPECT_EQ(g.TopRow(), 4999);
    g.EditionEnCours = true;
    g.ModifierDefilement(true, TypeActionDefilement::adLigneBas, 0);
    EXPECT_FALSE(g.Molette(true));
    EXPECT_EQ(g.TopRow(), 4999);
    g.EditionEnCours = false;
    EXPECT_TRUE(g.Molette(true));
    EXPECT_EQ(g.TopRow(), 5000);
    g.SetLigneHaut(1);
    EXPECT_TRUE(g.Molette(false));
    EXPECT_EQ(g.TopRow(), 1);
}

TEST_F(Grille, RienADefilerDonneLaPositionZero)
{
    // Every row fits, or no column scrolls: the scale would divide by zero.
    TGrilleEssai g;
    EXPECT_FALSE(g.DefilementVerticalPossible());
    EXPECT_EQ(g.PositionDefilementVertical(), 0);
    g.SetColCount(3);
    g.SetFixedCols(2);
    g.SetRightFixedCols(1);
    EXPECT_FALSE(g.DefilementHorizontalPossible());
    EXPECT_EQ(g.PositionDefilementHorizontal(), 0);
    g.ModifierDefilement(false, TypeActionDefilement::adPosition, 32767);
    g.ModifierDefilement(true, TypeActionDefilement::adPosition, 32767);
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST_F(Grille, UneSeuleColonneDefileEnPixels)
{
    TGrilleEssai g;
    g.SetColCount(1);
    EXPECT_EQ(g.FixedCols(), 0);
    g.SetColWidths(0, 500);
    EXPECT_EQ(g.DecalageHorizontalMax(), 300);
    int annonces = 0;
    g.SurDecalageHorizontal = [&](TZubCustomAbstractList&, int32_t) { ++annonces; };
    g.ModifierDefilement(false, TypeActionDefilement::adLigneBas, 0);
    EXPECT_EQ(g.DecalageHorizontal(), 8);
    g.ModifierDefilement(false, TypeActionDefilement::adPageBas, 0);
    EXPECT_EQ(g.DecalageHorizontal(), 208);
    g.ModifierDefilement(false, TypeActionDefilement::adPosition, 1000);
    EXPECT_EQ(g.DecalageHorizontal(), 300);
    g.ModifierDefilement(false, TypeActionDefilement::adHaut, 0);
    EXPECT_EQ(g.DecalageHorizontal(), 0);
    EXPECT_EQ(annonces, 4);
    // Narrower than the client: nothing to scroll.
    g.SetColWidths(0, 100);
    g.ModifierDefilement(false, TypeActionDefilement::adBas, 0);
    EXPECT_EQ(g.DecalageHorizontal(), 0);
}

TEST_F(Grille, RendreVisible)
{
    TGrilleEssai g;
    g.SetRowCount(50);
    g.RendreVisible({1, 20});
    EXPECT_EQ(g.TopRow(), 17); // the row becomes the last fully visible one
    EXPECT_EQ(g.VisibleRowCount(), 4);
    g.RendreVisible({1, 3});
    EXPECT_EQ(g.TopRow(), 3);
    g.RendreVisible({4, 3});
    EXPECT_EQ(g.LeftCol(), 3);
    g.RendreVisible({0, 0}); // clamped to the first scrolling cell
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST_F(Grille, RedimensionnementDeColonne)
{
    TGrilleEssai g;
    int32_t index = 0, position = 0, decalage = 0;
    // Without goColSizing nothing is a band.
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(128, 5, index, position, decalage));
    g.SetOptions(g.Options() | goColSizing);
    // Column 1 ends at 129: its band is 126..132, over the fixed row only.
    EXPECT_TRUE(g.CalculerEtatRedimensionnement(128, 5, index, position, decalage));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(position, 129);
    EXPECT_EQ(decalage, 1);
    EXPECT_TRUE(g.CalculerEtatRedimensionnement(126, 5, index, position, decalage));
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(125, 5, index, position, decalage));
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(133, 5, index, position, decalage));
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(128, 25, index, position, decalage));
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(40, 5, index, position, decalage));
    // Column 3 runs past the extent: grabbed in the band ending at it.
    EXPECT_TRUE(g.CalculerEtatRedimensionnement(199, 5, index, position, decalage));
    EXPECT_EQ(index, 3);
    g.SurAutoriserTailleColonne = [](TZubCustomAbstractList&, int32_t AColonne) { return AColonne != 1; };
    EXPECT_FALSE(g.CalculerEtatRedimensionnement(128, 5, index, position, decalage));
    g.SurAutoriserTailleColonne = nullptr;

    struct Cas
    {
        int Relache;
        int Largeur;
    };
    // Released at x: the width is x + 1 (the offset) less the left edge 65; 1 or less keeps it,
    // below the minimum gives the minimum.
    for (const Cas& c : {Cas{150, 86}, Cas{65, 86}, Cas{67, 5}, Cas{100, 36}}) {
        ASSERT_TRUE(g.SourisEnfoncee(65 + g.GetColWidths(1) - 1, 5));
        EXPECT_EQ(g.EtatGrille(), 3);
        g.SourisDeplacee(c.Relache, 5);
        EXPECT_EQ(g.LigneSuivi(), QRect(c.Relache + 1, 0, 1, 100));
        g.SourisRelachee(c.Relache, 5);
        EXPECT_EQ(g.EtatGrille(), 0);
        EXPECT_TRUE(g.LigneSuivi().isEmpty());
        EXPECT_EQ(g.GetColWidths(1), c.Largeur) << c.Relache;
    }
}

TEST_F(Grille, DeplacementDeColonneALaSouris)
{
    TGrilleEssai g;
    g.SetTaille(404, 104);
    g.SetOptions(g.Options() | goColMoving);
    g.SetColWidths(1, 30);
    g.DeplacerCourant(1, 2, true, false);
    std::vector<std::pair<int, int>> deplacements;
    g.OnColumnMoved = [&](TZubCustomAbstractList&, int32_t ADe, int32_t AA) { deplacements.emplace_back(ADe, AA); };
    // Pressed on the title of column 1, dropped on column 3.
    ASSERT_TRUE(g.SourisEnfoncee(70, 5));
    EXPECT_EQ(g.EtatGrille(), 5);
    g.SourisDeplacee(180, 40);
    EXPECT_EQ(g.PositionDeplacement(), 3);
    EXPECT_EQ(g.LigneSuivi().width(), 5);
    g.SourisRelachee(180, 40);
    ASSERT_EQ(deplacements.size(), 1u);
    EXPECT_EQ(deplacements[0], std::make_pair(1, 3));
    EXPECT_EQ(g.GetColWidths(3), 30);
    EXPECT_EQ(g.GetColWidths(1), 64);
    EXPECT_EQ(g.Col(), 3);
    // A press on a fixed column or without the option moves nothing.
    EXPECT_FALSE(g.SourisEnfoncee(5, 5));
}

struct TGrillePeinte : TGrilleEssai
{
    std::vector<TListCoord> Cellules;
    std::vector<TListZubDrawState> Etats;
    void DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override
    {
        Cellules.push_back({ACol, ARow});
        Etats.push_back(AState);
        if (ARow == 0)
            DessinerTexte(*GetCanvasDessin(), ARect, QStringLiteral("T%1").arg(ACol), DT_CENTER);
    }
};

TEST_F(Grille, PeintureCouleursEtEtats)
{
    TGrillePeinte g;
    g.SelectionnerLigne(2);
    TCanvasEnregistreur canvas;
    g.Paint(canvas);
    // Fixed corner, titles, fixed column, data: 1 + 3 + 4 + 12 cells (columns 0..3, rows 0..4).
    EXPECT_EQ(g.Cellules.size(), 20u);
    EXPECT_EQ(canvas.CouleurEn(10, 10), clBtnFace);
    EXPECT_EQ(canvas.CouleurEn(70, 25), clWindow);
    // Data row 2 is grid row 2: selected in the scrolling columns, not in the fixed one.
    EXPECT_EQ(canvas.CouleurEn(70, 45), clHighlight);
    EXPECT_EQ(canvas.CouleurEn(10, 45), clBtnFace);
    // Lines of the scrolling area in $C0C0C0, fixed ones black.
    bool gris = false, noires = false;
    for (const auto& t : canvas.De(TypeTraceDessin::tdLigne)) {
        gris |= t.Couleur == TColor(0xC0C0C0);
        noires |= t.Couleur == TColor(0);
    }
    EXPECT_TRUE(gris);
    EXPECT_TRUE(noires);
    size_t selectionnes = 0;
    for (size_t i = 0; i < g.Cellules.size(); ++i)
        if ((g.Etats[i] & gdSelected) != 0) {
            ++selectionnes;
            EXPECT_EQ(g.Cellules[i].Y, 2);
        }
    EXPECT_EQ(selectionnes, 4u); // the fixed column's cell carries the state, not the colour
    // The titles are drawn through the paint's canvas, centred, without prefix, on one line.
    const auto textes = canvas.De(TypeTraceDessin::tdTexte);
    ASSERT_FALSE(textes.empty());
    EXPECT_EQ(textes.front().Texte, QStringLiteral("T0"));
    EXPECT_EQ(textes.front().Format, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
    EXPECT_TRUE(textes.front().FondTransparent);
    EXPECT_FALSE(canvas.FondTransparent);
    EXPECT_EQ(g.GetCanvasDessin(), nullptr);

    // A grey ground keeps its scrolling lines visible.
    g.SetColor(TColor(0xC0C0C0));
    TCanvasEnregistreur gris2;
    g.Paint(gris2);
    bool foncees = false;
    for (const auto& t : gris2.De(TypeTraceDessin::tdLigne))
        foncees |= t.Couleur == TColor(0x808080);
    EXPECT_TRUE(foncees);
}

TEST_F(Grille, LigneDeCreationEtSonLibelle)
{
    TGrillePeinte g;
    g.SetFixedRows(2);
    // Without AvecCreation the last fixed row is an ordinary title row.
    TCanvasEnregistreur ordinaire;
    g.Paint(ordinaire);
    EXPECT_EQ(ordinaire.CouleurEn(70, 25), clBtnFace);
    g.SetZubOptions(AvecCreation);
    g.LibelleCreationCourt = QStringLiteral("Nouveau");
    g.LibelleCreationLong = QStringLiteral("Cliquer ici pour créer un utilisateur");
    TCanvasEnregistreur sansSkin;
    g.Paint(sansSkin);
    EXPECT_EQ(sansSkin.CouleurEn(70, 25), TColor(0xFFFF80));
    for (const auto& t : sansSkin.De(TypeTraceDessin::tdTexte)) {
        EXPECT_FALSE(t.Texte.startsWith(u'<')); // no caption without the skin mode
    }

    g.SetModeSkin(true);
    TCanvasEnregistreur avecSkin;
    g.Paint(avecSkin);
    const auto textes = avecSkin.De(TypeTraceDessin::tdTexte);
    ASSERT_FALSE(textes.empty());
    // The long caption is wider than the row (6 pixels a character): the short one is drawn bold.
    EXPECT_EQ(textes.back().Texte, QStringLiteral("< Nouveau >"));
    EXPECT_TRUE(textes.back().Gras);
    EXPECT_EQ(textes.back().Rect, QRect(3, 22, 193, 17));
    g.LibelleCreationLong = QStringLiteral("Créer");
    TCanvasEnregistreur court;
    g.Paint(court);
    EXPECT_EQ(court.De(TypeTraceDessin::tdTexte).back().Texte, QStringLiteral("< Créer >"));
    // Too wide even short: shortened with "…" inside the brackets, within the row (it was cut
    // after "messageri", its bracket lost).
    for (const QString& libelle :
         {QStringLiteral("Nouveau profil de messagerie du bureau"), QStringLiteral("Nouveau profil de messagerie")}) {
        g.LibelleCreationCourt = libelle;
        g.LibelleCreationLong = libelle;
        TCanvasEnregistreur large;
        g.Paint(large);
        const QString trace = large.De(TypeTraceDessin::tdTexte).back().Texte;
        EXPECT_TRUE(trace.startsWith(QStringLiteral("< Nouveau profil"))) << trace.toStdString();
        EXPECT_TRUE(trace.endsWith(QStringLiteral(" >"))) << trace.toStdString();
        EXPECT_LE(large.LargeurTexte(trace), 193) << trace.toStdString();
        EXPECT_EQ(trace.contains(QChar(0x2026)), libelle.size() + 4 > 193 / 6) << trace.toStdString();
    }
    // A long caption a few pixels too wide for the row's margins gives way to the short one whole,
    // not to a shortened short one ("< Nouvea… >").
    for (const int lettres : {28, 29, 30}) {
        SCOPED_TRACE(lettres);
        g.LibelleCreationCourt = QStringLiteral("Nouveau");
        g.LibelleCreationLong = QString(lettres, u'x');
        TCanvasEnregistreur limite;
        g.Paint(limite);
        const QString trace = limite.De(TypeTraceDessin::tdTexte).back().Texte;
        const QString attendu = (lettres + 4) * 6 <= 193 ? QStringLiteral("< %1 >").arg(g.LibelleCreationLong)
                                                         : QStringLiteral("< Nouveau >");
        EXPECT_EQ(trace, attendu);
    }
}

TEST_F(Grille, UneGrandeGrilleNeParcourtQueLesLignesVisibles)
{
    TGrillePeinte g;
    g.SetRowCount(10001);
    g.SetLigneHaut(5000);
    int sauvegardes = 0, premiers = 0, avances = 0, restaurations = 0;
    std::vector<int32_t> lignes;
    g.SurSauverPointeurs = [&](TZubCustomAbstractList&) { ++sauvegardes; };
    g.SurAccederAuPremier = [&](TZubCustomAbstractList&, const TListCoord& c) {
        ++premiers;
        lignes.push_back(c.Y);
    };
    g.SurAvancer = [&](TZubCustomAbstractList&, const TListCoord& c) {
        ++avances;
        lignes.push_back(c.Y);
    };
    g.SurRestaurerPointeurs = [&](TZubCustomAbstractList&) { ++restaurations; };
    TCanvasEnregistreur canvas;
    g.Paint(canvas);
    // Two areas hold data rows (the fixed column and the scrolling columns), each walked once
    // over the four rows on screen.
    EXPECT_EQ(sauvegardes, 2);
    EXPECT_EQ(premiers, 2);
    EXPECT_EQ(avances, 6);
    EXPECT_EQ(restaurations, 2);
    EXPECT_EQ(lignes, (std::vector<int32_t>{5000, 5001, 5002, 5003, 5000, 5001, 5002, 5003}));
    EXPECT_EQ(g.Cellules.size(), 20u);

    // A paint limited to one strip paints only its cells, the walk staying whole.
    g.Cellules.clear();
    TCanvasEnregistreur bande;
    bande.Zone = QRegion(QRect(70, 45, 10, 5));
    g.Paint(bande);
    ASSERT_EQ(g.Cellules.size(), 1u);
    EXPECT_EQ(g.Cellules[0], (TListCoord{1, 5001}));
}

// A painter that draws a band from its cell to the grid's right edge, as a category line does.
struct TGrilleBande : TGrillePeinte
{
    static constexpr TColor CouleurBande{0x3366CC};
    void DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override
    {
        TGrillePeinte::DrawCell(ACol, ARow, ARect, AState);
        if (ARow != 2 || ACol != 1)
            return;
        TCanvas& canvas = *GetCanvasDessin();
        canvas.CouleurPinceau = CouleurBande;
        canvas.FillRect(RectLTRB(ARect.x(), ARect.y(), 200, Bas(ARect)));
    }
};

TEST_F(Grille, UneLignePeinteEnEntierGardeSaBandeSurLesCellulesSuivantes)
{
    struct Cas
    {
        const char* Nom;
        bool ParLigne;
        bool ColonneDeuxSeule;
        TColor Attendue;
    };
    const TColor bande = TGrilleBande::CouleurBande;
    const Cas cas[] = {
        // Cell by cell, column 2's ground covers the band column 1 drew.
        {"cellule par cellule", false, false, clWindow},
        {"ligne entiere", true, false, bande},
        // Only column 2 repainted: the whole row is drawn again, band included.
        {"seule la colonne 2 a repeindre", true, true, bande},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TGrilleBande g;
        g.PeintureParLigne = c.ParLigne;
        const QRect col2 = g.RectangleCellule(2, 2);
        TCanvasEnregistreur canvas;
        if (c.ColonneDeuxSeule)
            canvas.Zone = QRegion(col2);
        g.Paint(canvas);
        EXPECT_EQ(canvas.CouleurEn(col2.center().x(), col2.center().y()), c.Attendue);
    }
    // A row out of the repainted part is not drawn at all.
    TGrilleBande g;
    g.PeintureParLigne = true;
    TCanvasEnregistreur canvas;
    canvas.Zone = QRegion(g.RectangleCellule(2, 3));
    g.Paint(canvas);
    for (const TListCoord& c : g.Cellules) {
        EXPECT_NE(c.Y, 2);
    }
    EXPECT_FALSE(g.Cellules.empty());
}

} // namespace
