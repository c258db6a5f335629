/*
 * Checks the standard text and phone fields, and the wording of two import exceptions, without
 * running an import. The text rules are covered by a table whose rows each configure a new field,
 * pass one input through SetFrom and compare either the kept value or the exception raised. The
 * remaining tests drive a field or an exception directly, and some of them depend on the order of
 * their calls because the field or the stored value is reused.
 */
#include "importexport/ImportExportChampsStd.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Attendu is compared only when SetFrom returns, and Solution, Message and Valeur only when it
// raises. The SEI_OK and empty texts at the end of a successful row are therefore fillers that are
// not checked.
struct TCasTexte
{
    const char* Nom;
    // Rows are initialised by position, so Max comes before Min. A bound of -1 is off: " a b "
    // passes the length checks with both at -1.
    int Max, Min;
    bool Obligatoire, AccepterVide, Correction;
    QString Defaut, Entree;
    QString Attendu;       // the value kept when nothing is raised
    const char* Exception; // the class raised, or nullptr
    TypeSolutionErreurImportation Solution;
    QString Message;
    QString Valeur; // FValeur of the exception
};

// The field must already carry the settings of the case. The function returns void because
// ASSERT_NE needs to leave it on failure.
void VerifierCas(TChampImportString& AChamp, const TCasTexte& c)
{
    TOptionsFormatImportExport f;
    try {
        AChamp.SetFrom(c.Entree, &f, c.Correction);
        // Reached only when SetFrom returned, so a row that expects an exception fails here
        // instead of passing unnoticed.
        EXPECT_EQ(c.Exception, nullptr) << c.Nom;
        EXPECT_EQ(AChamp.FVal, c.Attendu) << c.Nom;
    } catch (const EExceptionImportStatut& e) {
        // Stops the case when no exception was expected, since the comparisons below would then be
        // made against the row's fillers.
        ASSERT_NE(c.Exception, nullptr) << c.Nom << ": " << e.what();
        // The catch takes the base class, so the name is what tells one derived exception from
        // another.
        EXPECT_EQ(e.ClassName(), QString::fromUtf8(c.Exception)) << c.Nom;
        EXPECT_EQ(e.FSolution, c.Solution) << c.Nom;
        EXPECT_EQ(e.Message(), c.Message) << c.Nom;
        EXPECT_EQ(e.FValeur, c.Valeur) << c.Nom;
    }
}

TEST(ChampImportString, EtapesDeValidation)
{
    // The rows also fix the order of the steps. With a maximum of 3, "  abcdef  " is trimmed to
    // "abcdef" and then cut to "abc"; cutting first would have left only "a". Correction does not
    // repair everything: an empty mandatory field still raises, and so does a refused empty value
    // that has no default.
    const TCasTexte cas[] = {
        {"trop long sans correction", 5, -1, false, true, false, "", "abcdefg", "",
         "EExceptionImportExportChaineTropLongue", SEI_Modification,
         QStringLiteral("La valeur \"abcdefg\" est trop longue (5 caractères maximum)"), "abcdefg"},
        {"trop long corrigé", 5, -1, false, true, true, "", "abcdefg", "abcde", nullptr, SEI_OK, "", ""},
        {"vide accepté sous le minimum", -1, 3, false, true, false, "", "", "", nullptr, SEI_OK, "", ""},
        {"trop court sans correction", -1, 3, false, true, false, "", "ab", "",
         "EExceptionImportExportChaineTropCourte", SEI_AIgnorer,
         QStringLiteral("La valeur \"ab\" n'est pas assez longue (3 caractères minimum)"), "ab"},
        {"trop court corrigé", -1, 3, false, true, true, "déf", "ab", "déf", nullptr, SEI_OK, "", ""},
        {"blancs corrigés", -1, -1, false, true, true, "", " a b ", "a b", nullptr, SEI_OK, "", ""},
        {"blancs sans correction", -1, -1, false, true, false, "", " a ", "", "EExceptionImportExportTrim",
         SEI_Modification, QStringLiteral("Les espaces présents au début ou à la fin de la valeur seront supprimés."),
         " a "},
        {"obligatoire vide même corrigé", -1, -1, true, true, true, "", "", "",
         "EExceptionImportExportChaineObligatoireVide", SEI_PasDeSolution,
         QStringLiteral("Le champ obligatoire \"Champ\" est vide"), "Champ"},
        {"vide refusé avec défaut", -1, -1, false, false, true, "X", "", "X", nullptr, SEI_OK, "", ""},
        {"vide refusé sans défaut", -1, -1, false, false, true, "", "", "", "EExceptionImportExportChaineVide",
         SEI_ValeurDefaut, QStringLiteral("Le champ Champ est vide et sera remplacé par la valeur par défaut"),
         "Champ"},
        {"blancs puis coupe", 3, -1, false, true, true, "", "  abcdef  ", "abc", nullptr, SEI_OK, "", ""},
    };
    for (const auto& c : cas) {
        // A new field for each row keeps the value left by one case from satisfying the next.
        TChampImportString champ(QStringLiteral("Champ"), c.Obligatoire, c.Max, c.Min);
        champ.FAccepterChaineVide = c.AccepterVide;
        champ.FValDefaut = c.Defaut;
        VerifierCas(champ, c);
    }
}

TEST(ChampImportString, ValeurParDefautEtChangement)
{
    TChampImportString champ(QStringLiteral("C"), false);
    champ.FValDefaut = QStringLiteral("d");
    champ.InitialiserValeur();
    // Having a default is not enough for the field to count as filled.
    EXPECT_FALSE(champ.ValeurEstRenseignee());
    champ.FVal = QStringLiteral("neuf");
    QString stocke = QStringLiteral("ancien");
    // The value differs, but with true as second argument the call reports no change and leaves
    // stocke alone. This must run before the call with false, which copies "neuf" into stocke and
    // so makes the last call return false.
    EXPECT_FALSE(champ.LaValeurEstChangee(stocke, true));
    EXPECT_EQ(stocke, QStringLiteral("ancien"));
    EXPECT_TRUE(champ.LaValeurEstChangee(stocke, false));
    EXPECT_EQ(stocke, QStringLiteral("neuf"));
    EXPECT_FALSE(champ.LaValeurEstChangee(stocke, false));
}

TEST(ChampImportTelephone, CaracteresNonNumeriques)
{
    TOptionsFormatImportExport f;
    TChampImportTelephone tel(QStringLiteral("Tel"), false);
    try {
        tel.SetFrom(QStringLiteral("+33 (1) 23-45"), &f, false);
        // Fails the test if the value is accepted without correction.
        FAIL();
    } catch (const EExceptionImportExportCaractereIncorrect& e) {
        EXPECT_EQ(e.FSolution, SEI_Modification);
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Les caractères non numériques de la valeur \"+33 (1) 23-45\" seront supprimés."));
    }
    // The same field is used again after the refusal. Correction drops the two spaces, the
    // parentheses and the hyphen but keeps the leading plus sign.
    tel.SetFrom(QStringLiteral("+33 (1) 23-45"), &f, true);
    EXPECT_EQ(tel.FVal, QStringLiteral("+3312345"));
}

TEST(ExceptionsImport, ListeEnumereeCoupeeApresLeOnzieme)
{
    // Twelve values are enough to show the line break, which comes after the eleventh separator;
    // the last value is followed by a full stop.
    QStringList valeurs;
    for (int i = 1; i <= 12; ++i)
        valeurs << QString::number(i);
    EExceptionImportExportEnumere e(SEI_AIgnorer, valeurs);
    EXPECT_EQ(e.FValeur, QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, \r\n12."));
    EXPECT_TRUE(
        e.Message().startsWith(QStringLiteral("La valeur doit appartenir à la liste de valeurs suivantes : \r\n 1, ")));
    // The upper bound is empty, so the message mentions only the lower bound, 1.
    EExceptionImportExportHorsBornes b(SEI_AIgnorer, QStringLiteral("1"), QString(), QStringLiteral("0"));
    EXPECT_EQ(b.Message(), QStringLiteral("La valeur est hors bornes.\r\nElle doit être supérieure ou égale à 1."));
}

} // namespace
