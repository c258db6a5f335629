// The skinned list's furniture without a display: both panels' layouts, the counters, the ideal
// width, the cell-hint decision and the context-menu rule.

#include "lists/model/PanneauxSkinListe.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(PanneauxSkinListe, PanneauDuBas)
{
    // A bottom panel of 183 × 17: controls are 15 high at y 1.
    struct Cas
    {
        const char* Nom;
        std::optional<int32_t> Selection, Extraction;
        int32_t Boutons;
        bool Barre;
        QRect Selection_, Extraction_, Barre_;
        std::vector<QRect> Boutons_;
    };
    const Cas cas[] = {
        {"deux compteurs et la barre",
         20,
         50,
         0,
         true,
         QRect(1, 1, 20, 15),
         QRect(22, 1, 50, 15),
         QRect(72, 0, 110, 16),
         {}},
        {"compteur de lignes seul", std::nullopt, 50, 0, true, QRect(), QRect(1, 1, 50, 15), QRect(51, 0, 131, 16), {}},
        {"un bouton après les compteurs",
         20,
         50,
         2,
         true,
         QRect(1, 1, 20, 15),
         QRect(22, 1, 50, 15),
         QRect(104, 0, 78, 16),
         {QRect(73, 1, 15, 15), QRect(89, 1, 15, 15)}},
        {"barre seule", std::nullopt, std::nullopt, 0, true, QRect(), QRect(), QRect(0, 0, 182, 16), {}},
        {"sans barre", 20, std::nullopt, 0, false, QRect(1, 1, 20, 15), QRect(), QRect(), {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto d = DisposerControlesH(183, 17, c.Selection, c.Extraction, c.Boutons, c.Barre);
        EXPECT_EQ(d.Selection, c.Selection_);
        EXPECT_EQ(d.Extraction, c.Extraction_);
        EXPECT_EQ(d.Barre, c.Barre_);
        EXPECT_EQ(d.Boutons, c.Boutons_);
    }
}

TEST(PanneauxSkinListe, PanneauDeDroite)
{
    // A right panel of 17 × 200: every button a 15 × 15 square at x 1.
    TypeEntreePanneauV tout;
    tout.Boutons = {true, true, true, true, true, true};
    tout.Niveaux = {true, true, true, false, false, true};
    tout.NombreExtras = 1;
    tout.Copie = true;
    tout.Barre = true;
    const auto d = DisposerControlesV(17, 200, tout);
    // The key, then a gap of 4 below it; the next five buttons 4 apart.
    EXPECT_EQ(d.Boutons[blCle], QRect(1, 1, 15, 15));
    EXPECT_EQ(d.Boutons[blCrayon], QRect(1, 20, 15, 15));
    EXPECT_EQ(d.Boutons[blPlus], QRect(1, 39, 15, 15));
    EXPECT_EQ(d.Boutons[blPoubelle], QRect(1, 58, 15, 15));
    EXPECT_EQ(d.Boutons[blDeploiement], QRect(1, 77, 15, 15));
    EXPECT_EQ(d.Boutons[blStat], QRect(1, 96, 15, 15));
    // Levels from the no-cumulation slot down to slot 0, 1 apart, then 3 more.
    EXPECT_EQ(d.Niveaux[5], QRect(1, 115, 15, 15));
    EXPECT_EQ(d.Niveaux[2], QRect(1, 131, 15, 15));
    EXPECT_EQ(d.Niveaux[1], QRect(1, 147, 15, 15));
    EXPECT_EQ(d.Niveaux[0], QRect(1, 163, 15, 15));
    EXPECT_EQ(d.Niveaux[3], QRect());
    ASSERT_EQ(d.Extras.size(), 1u);
    EXPECT_EQ(d.Extras[0], QRect(1, 182, 15, 15));
    EXPECT_EQ(d.Copie, QRect(1, 198, 15, 15));
    // More buttons than room: the bar is left none.
    EXPECT_EQ(d.Barre, QRect(0, 216, 16, 0));

    // The copy button alone above the bar, as a new list has it; no key: the pencil starts at 1.
    TypeEntreePanneauV copie;
    copie.Copie = true;
    copie.Barre = true;
    const auto c = DisposerControlesV(17, 200, copie);
    EXPECT_EQ(c.Copie, QRect(1, 1, 15, 15));
    EXPECT_EQ(c.Barre, QRect(0, 19, 16, 180));
    TypeEntreePanneauV crayon;
    crayon.Boutons[blCrayon] = true;
    EXPECT_EQ(DisposerControlesV(17, 200, crayon).Boutons[blCrayon], QRect(1, 1, 15, 15));
}

TEST(PanneauxSkinListe, IndexInsertionBouton)
{
    EXPECT_EQ(IndexInsertionBouton(-1, 2), 2u);
    EXPECT_EQ(IndexInsertionBouton(0, 2), 0u);
    EXPECT_EQ(IndexInsertionBouton(2, 2), 2u);
    EXPECT_EQ(IndexInsertionBouton(5, 2), 2u);
}

struct TListeABC : TZubStringList
{
    TListeABC()
    {
        AjouterColonne(QStringLiteral("N"), 30, QString(), {}, {}, {}, {});
        AjouterColonne(QStringLiteral("Nom"), 60, QString(), {}, {}, {}, {});
        AjouterColonne(QStringLiteral("Profil"), 80, QString(), {}, {}, {}, {});
        SetFixedCols(1);
        SetNombreLignes(6, 0, 0);
        SetTaille(300, 200);
    }
};

TEST(PanneauxSkinListe, CompteursEtLargeurIdeale)
{
    ApplicationGuiEssai();
    TListeABC l;
    l.SelectionnerLigne(2);
    l.SelectionnerLigne(4);
    auto c = CompteursListe(true, true, l);
    EXPECT_EQ(c.Extraction, QStringLiteral("6"));
    EXPECT_EQ(c.Selection, QStringLiteral("2"));
    // A counter that is not automatic (or hidden) keeps its text; a list without selection shows
    // no selected count.
    c = CompteursListe(false, true, l);
    EXPECT_FALSE(c.Extraction.has_value());
    l.SetZubOptions(SansSelection);
    EXPECT_FALSE(CompteursListe(true, true, l).Selection.has_value());

    // 1 + 30 + 60 + 80 + two lines between the three, then the panel (else 1), then a border.
    const int32_t ligne = l.ListLineWidth();
    EXPECT_EQ(LargeurIdealeListe(l, 17, false), 1 + 170 + 2 * ligne + 17);
    EXPECT_EQ(LargeurIdealeListe(l, std::nullopt, true), 1 + 170 + 2 * ligne + 1 + 4);
}

class HintCellule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        L.ShowHint = true;
        G.SurAccederHint = [this](int32_t r, int32_t d, const QString& nom, int32_t& sup) {
            Demandes << QStringLiteral("%1:%2:%3").arg(r).arg(d).arg(nom);
            sup = Supplement;
            return Texte;
        };
    }
    // The centre of the cell (col, row) of the grid.
    TypeActionHint Survol(int32_t ACol, int32_t ARow)
    {
        const QPoint p = L.RectangleCellule(ACol, ARow).center();
        return G.Gerer(L, p.x(), p.y(), Hint, [](const QString& t) { return int32_t(t.size()) * 6; });
    }
    TListeABC L;
    TGestionHintCellule G;
    QString Hint;
    QString Texte = QStringLiteral("un texte bien plus long que la colonne");
    int32_t Supplement = 0;
    QStringList Demandes;
};

TEST_F(HintCellule, AfficheUnTexteQuiDepasseUneFoisParCellule)
{
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAfficher);
    EXPECT_EQ(Hint, Texte);
    // Display rank 2, data row 2, the column's name.
    EXPECT_EQ(Demandes, QStringList{QStringLiteral("2:2:Nom")});
    EXPECT_EQ(G.Colonne(), 2);
    EXPECT_EQ(G.Ligne(), 2);
    // Same cell: nothing asked again.
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAucune);
    EXPECT_EQ(Demandes.size(), 1);
    EXPECT_EQ(Survol(2, 2), TypeActionHint::ahAfficher);
}

TEST_F(HintCellule, UnTexteQuiTientNeMontreRienSaufAutorise)
{
    // "court" is 30 pixels: it fits the 60-pixel column less 4.
    Texte = QStringLiteral("court");
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahEffacer);
    EXPECT_TRUE(Hint.isEmpty());
    EXPECT_EQ(G.Colonne(), -1);
    // The extra width counts with the text: 30 + 27 > 56.
    Supplement = 27;
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAfficher);
    Supplement = 0;
    G.Reinitialiser();
    G.SurAutoriserHint = [](int32_t, const QString& nom) { return nom == QStringLiteral("Nom"); };
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAfficher);
    EXPECT_EQ(Survol(2, 2), TypeActionHint::ahEffacer);
}

TEST_F(HintCellule, TitresEtHintsCoupes)
{
    // Over a title: nothing unless asked.
    EXPECT_EQ(Survol(1, 0), TypeActionHint::ahEffacer);
    EXPECT_TRUE(Demandes.isEmpty());
    G.HintSurTitres = true;
    EXPECT_EQ(Survol(1, 0), TypeActionHint::ahAfficher);
    EXPECT_EQ(Demandes, QStringList{QStringLiteral("2:0:Nom")});
    // The grid's hints off: cleared whatever the cell.
    L.ShowHint = false;
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahEffacer);
    EXPECT_EQ(G.Colonne(), -1);
}

TEST_F(HintCellule, ToujoursActualiseMontreUnTexteChange)
{
    G.HintToujoursActualise = true;
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAfficher);
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAucune);
    EXPECT_EQ(Demandes.size(), 2);
    Texte += QStringLiteral(" (2)");
    EXPECT_EQ(Survol(1, 2), TypeActionHint::ahAfficher);
}

TEST(PanneauxSkinListe, MenuContextuel)
{
    using D = TypeDemandeMenuContextuel;
    using S = TypeSuiteMenuContextuel;
    struct Cas
    {
        const char* Nom;
        D Demande;
        S Suite;
    };
    const Cas cas[] = {
        {"hors de la liste", {.HorsClient = true, .MenuAutoPopup = true, .Clavier = true}, S::smDefaut},
        {"traité par l'événement", {.TraiteParEvenement = true, .MenuAutoPopup = true, .Clavier = true}, S::smTraite},
        {"clavier", {.MenuAutoPopup = true, .Clavier = true}, S::smAfficher},
        {"ligne sélectionnée",
         {.MenuAutoPopup = true, .SurLigneSelectionnee = true, .DansGrille = true},
         S::smAfficher},
        {"ligne non sélectionnée", {.MenuAutoPopup = true, .DansGrille = true}, S::smTraite},
        {"sans menu, dans la grille", {.DansGrille = true}, S::smDefaut},
        {"sans menu, sur un panneau", {}, S::smTraite},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(RegleMenuContextuel(c.Demande), c.Suite);
    }
}

} // namespace
