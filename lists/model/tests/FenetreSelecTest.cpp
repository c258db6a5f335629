// The selection window's rules over its list: the buttons, the closing results and the rows it
// answers.

#include "lists/model/FenetreSelec.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Drives a selection window without its real display: the fixture feeds it a small string list,
// prepares and shows it, then the tests toggle checks, press buttons or call its handlers
// directly. Each outcome is read back from the window's result, selection and button or list
// state. Preparer can run several times on one window, and every run has to start afresh.
struct TFenetreSelecEssai : ::testing::Test
{
    QStringList Promotions{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")};
    // Contenu keeps the address of Promotions and Fenetre receives that of Contenu, so this member
    // order destroys the window first and the strings last.
    TContenuSelecStrings Contenu{&Promotions};
    TModeleFenetreSelec Fenetre;

    void SetUp() override { ApplicationGuiEssai(); }
    void Preparer(TypeOptionsListeSelec AOptions, int32_t ANombre = 3)
    {
        // The count is passed apart from the strings: with ANombre 0 the list is empty although
        // Promotions still holds three.
        Fenetre.Preparer(&Contenu, ANombre, {1}, 0xFF, AOptions, 200);
        Fenetre.Montrer();
    }
};

TEST_F(TFenetreSelecEssai, AnnulerRendUneSelectionVide)
{
    Preparer(olsColonneCoche);
    EXPECT_EQ(Fenetre.OptionsFenetre(), 0xF9);
    Fenetre.Liste().InverserCoche(2, 0);
    Fenetre.BoutonFermerClick();
    EXPECT_EQ(Fenetre.Resultat(), cResultatAnnule);
    // Row 1 was preselected and row 2 checked, yet cancelling answers neither.
    EXPECT_EQ(Fenetre.Selection(), TypeLignesSelec{});
    // A close without a result counts as a cancel too.
    Preparer(olsColonneCoche);
    Fenetre.Fermer(0);
    EXPECT_EQ(Fenetre.Resultat(), cResultatAnnule);
}

TEST_F(TFenetreSelecEssai, ValiderFermeSelonLIssue)
{
    Preparer(olsColonneCoche);
    Fenetre.Liste().InverserCoche(2, 0);
    EXPECT_TRUE(Fenetre.ValiderActif);
    // The strings content accepts: the window closes with Ok and the checks in order.
    Fenetre.BoutonValiderClick();
    EXPECT_EQ(Fenetre.Resultat(), cResultatOk);
    EXPECT_EQ(Fenetre.Selection(), (TypeLignesSelec{1, 2}));
    const struct
    {
        int32_t Issue, Resultat;
    } cas[] = {{0, cResultatOk}, {1, cResultatAbandon}, {2, 0}};
    for (const auto& c : cas) {
        Preparer(olsColonneCoche);
        // Calling the handler directly sets the issue without going through the content. Issue 2
        // must leave the result at 0, meaning still open, even after the previous pass ended with
        // cResultatAbandon.
        Fenetre.SurValidation(Fenetre.Liste(), c.Issue);
        EXPECT_EQ(Fenetre.Resultat(), c.Resultat) << c.Issue;
    }
}

TEST_F(TFenetreSelecEssai, BoutonsSelonLesOptionsEtLEdition)
{
    const struct
    {
        TypeOptionsListeSelec Options;
        bool Valider;
    } cas[] = {
        {olsColonneCoche, true},
        {olsColonneCoche | olsConsultation, false},
        {olsSansSelection, true}, // without a check column the strings list selects by the grid
        {0, true},
    };
    for (const auto& c : cas) {
        Preparer(c.Options);
        EXPECT_EQ(Fenetre.ValiderVisible, c.Valider) << c.Options;
        // The closing button reads as a cancel only when there is something to validate.
        EXPECT_EQ(Fenetre.LibelleFermer, c.Valider ? KXSelec_RS_Annuler() : ChainesStd_RS_Fermer());
    }
    Preparer(olsColonneCoche);
    Fenetre.Liste().InverserCoche(0, 0);
    Fenetre.SurEdition(Fenetre.Liste(), true);
    EXPECT_FALSE(Fenetre.ValiderActif);
    EXPECT_FALSE(Fenetre.FermerActif);
    Fenetre.SurEdition(Fenetre.Liste(), false);
    EXPECT_TRUE(Fenetre.ValiderActif);
    EXPECT_TRUE(Fenetre.FermerActif);
}

TEST_F(TFenetreSelecEssai, ListeVideCacheeSousUnTitre)
{
    Fenetre.PanneauAvecTitre = true;
    Preparer(olsColonneCoche, 0);
    EXPECT_FALSE(Fenetre.ListeVisible);
    Preparer(olsColonneCoche, 3);
    EXPECT_TRUE(Fenetre.ListeVisible);
    // An empty list is hidden only under a title; count 0 alone leaves it visible.
    Fenetre.PanneauAvecTitre = false;
    Preparer(olsColonneCoche, 0);
    EXPECT_TRUE(Fenetre.ListeVisible);
}

} // namespace
