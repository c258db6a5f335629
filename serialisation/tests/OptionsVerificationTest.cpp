/*
 * Checks the options object that CreerOptionsVerification builds from a mode and an array of
 * reports. The tests with reports fill a RapportsEssai, hand its Tableau to that call and question
 * the result through the interface, comparing the pointers it returns with those the fixture owns.
 * The cases cover the mode bits, lookup by name, the errors for a missing or repeated name, and
 * who frees the reports.
 */
#include "serialisation/OptionsVerification.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv {

namespace {

// Reports owned by the test, as a caller owns them.
struct RapportsEssai
{
    // Possedes owns the reports and Tableau points to the same objects, index for index, so the
    // pointers in Tableau hold only while this struct lives.
    std::vector<TObjetPossede<TRapportVerification>> Possedes;
    TypeTableauRapportsVerification Tableau;

    explicit RapportsEssai(std::initializer_list<QString> ANoms)
    {
        // The length is set before the loop, which writes by index and does not grow the array.
        Tableau.SetLength(int32_t(ANoms.size()));
        int32_t i = 0;
        for (const QString& nom : ANoms) {
            Possedes.emplace_back(Creer<TRapportVerification>(false, nom));
            Tableau.DonneesPrivees()[i++] = Possedes.back().get();
        }
    }
};

TEST(OptionsVerification, WithoutReportsKeepsModeAndFindsNothing)
{
    Ref<IOptionsVerification> options;
    CreerOptionsVerification(0x0C, TypeTableauRapportsVerification(), options);
    EXPECT_EQ(options->GetOptions(), 0x0C);
    EXPECT_EQ(options->GetDrapeau(), 0);
    TypeTableauRapportsVerification rapports;
    options->GetRapports(rapports);
    EXPECT_EQ(rapports.Length(), 0);
    // With no report at all a lookup gives null, whereas a name missing from a filled set raises,
    // as the test on case shows.
    EXPECT_EQ(options->GetRapport(QStringLiteral("Table")), nullptr);
    EXPECT_EQ(options->GetRapport(QString()), nullptr);
    options->SetDrapeau(7);
    EXPECT_EQ(options->GetDrapeau(), 7);
}

TEST(OptionsVerification, ReportsAddTheirBitAndAreSharedNotCopied)
{
    RapportsEssai rapports({QStringLiteral("Table"), QStringLiteral("Autre")});
    Ref<IOptionsVerification> options;
    CreerOptionsVerification(0x0C, rapports.Tableau, options);
    // 0x0C with 0x10 added gives 0x1C; without reports the mode came back unchanged.
    EXPECT_EQ(options->GetOptions(), 0x1C);
    TypeTableauRapportsVerification rendus;
    options->GetRapports(rendus);
    EXPECT_TRUE(rendus.PartageAvec(rapports.Tableau));
    EXPECT_EQ(options->GetRapport(QStringLiteral("Table")), rapports.Possedes[0].get());
    EXPECT_EQ(options->GetRapport(QStringLiteral("Autre")), rapports.Possedes[1].get());
}

TEST(OptionsVerification, NamesAreCaseSensitiveAndAMissingNameRaises)
{
    RapportsEssai rapports({QStringLiteral("Table")});
    Ref<IOptionsVerification> options;
    CreerOptionsVerification(0, rapports.Tableau, options);
    try {
        options->GetRapport(QStringLiteral("table"));
        FAIL() << "a report was found under another case";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Elément introuvable"));
    }
}

TEST(OptionsVerification, DuplicateNamesRaise)
{
    RapportsEssai rapports({QStringLiteral("Table"), QStringLiteral("Table")});
    Ref<IOptionsVerification> options;
    try {
        CreerOptionsVerification(0, rapports.Tableau, options);
        FAIL() << "two reports of one name were accepted";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Doublons non autorisés"));
    }
    // The exception must leave the caller's reference empty.
    EXPECT_FALSE(options);
}

TEST(OptionsVerification, FreeingTheOptionsLeavesTheReportsAlive)
{
    RapportsEssai rapports({QStringLiteral("Table")});
    {
        Ref<IOptionsVerification> options;
        CreerOptionsVerification(0, rapports.Tableau, options);
    }
    // AddressSanitizer reports a use after free here if the options had freed the report.
    EXPECT_EQ(rapports.Possedes[0]->Nom(), QStringLiteral("Table"));
}

} // namespace

} // namespace orv
