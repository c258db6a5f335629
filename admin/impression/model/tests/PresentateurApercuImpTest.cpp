// What the preview's print button and page-range dialog do to the report and its target: the
// range chosen reaches the printer, a form before printing can stop it, a refused or failed
// print keeps or closes the window, and the copies reach the printer's options.

#include "admin/impression/model/PresentateurApercuImp.h"
#include "admin/impression/model/tests/BancApercuEssai.h"
#include "tests/support/Rendu.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Counts the page objects in the raw bytes of a PDF; the lookahead leaves out the /Pages nodes
// that group them. A file that cannot be opened gives -1, which no count of pages can equal.
// Latin-1 turns every byte into one character, so binary streams do not upset the search.
int PagesPdfPresentateur(const QString& AChemin)
{
    QFile f(AChemin);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString contenu = QString::fromLatin1(f.readAll());
    return int(contenu.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

class PresentateurApercuImp : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationRendu(); }
};

} // namespace

TEST_F(PresentateurApercuImp, ThePagesAreTakenAndMeasuredFromTheTarget)
{
    TBancApercuEssai banc(5);
    TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
    ASSERT_EQ(p.Modele().NombrePages(), 5);
    EXPECT_EQ(p.Modele().DernierePageImp, 5);
    // Landscape A4.
    EXPECT_NEAR(p.TaillePageMm(1).width(), 297, 1);
    EXPECT_NEAR(p.TaillePageMm(1).height(), 210, 1);
    // Page 6 of 5 and page 0 fall just outside either end: both answer with an empty value instead
    // of reading past the vectors.
    EXPECT_TRUE(p.TaillePageMm(6).isEmpty());
    EXPECT_TRUE(p.ImagePage(0, 0.1).isNull());
    // Index 1 is page 2, the one drawn below.
    const QSize pixels = banc.Cible->TaillesPages[1];
    EXPECT_EQ(p.ImagePage(2, 0.1).size(),
              QSize(int(std::lround(pixels.width() * 0.1)), int(std::lround(pixels.height() * 0.1))));
}

TEST_F(PresentateurApercuImp, TheRangeChosenInTheDialogIsWhatThePrinterPrints)
{
    TBancApercuEssai banc(5);
    TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
    p.Modele().AllerPage(2);
    TConfigurationPagesImp configuration;
    p.OuvrirConfiguration(configuration);
    EXPECT_EQ(configuration.NombreCopies(), 1);
    // The choice of pages comes first, then the two numbers as if typed and left.
    configuration.ChoisirPages();
    configuration.QuitterPremierePage(QStringLiteral("2"));
    configuration.QuitterDernierePage(QStringLiteral("3"));
    p.AppliquerConfiguration(configuration);
    EXPECT_EQ(p.Modele().PremierePageImp, 2);
    EXPECT_EQ(p.Modele().DernierePageImp, 3);

    ASSERT_EQ(p.Imprimer(), TPresentateurApercuImp::TypeIssueImpression::Envoye);
    ASSERT_EQ(banc.Travaux, 1);
    // Pages 2 to 3, both included, make two.
    EXPECT_EQ(PagesPdfPresentateur(banc.Travail(1)), 2);
    // A printer without the system dialog takes the range branch of Imprimer, which does not free
    // the preview itself.
    EXPECT_FALSE(p.ApercuLibere());
}

TEST_F(PresentateurApercuImp, CopiesChangedInTheDialogReachThePrinter)
{
    TBancApercuEssai banc(2);
    TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
    // The cast holds because the bench makes a printer target by default.
    auto& imprimante = static_cast<TCibleRapportImprimante&>(*banc.Cible);
    TConfigurationPagesImp configuration;
    p.OuvrirConfiguration(configuration);
    configuration.SaisirCopies(QStringLiteral("3"));
    p.AppliquerConfiguration(configuration);
    // Read once from the target and once through the presenter, which must agree.
    EXPECT_EQ(imprimante.OptionsImprimante().NbCopies, 3);
    EXPECT_EQ(p.NombreCopies(), 3);
}

// One row of the outcome table: Preparer changes the presenter or the bench just before the print,
// and the other fields say what must be seen after it.
struct TCasIssueImpression
{
    const char* Nom;
    std::function<void(TPresentateurApercuImp&, TBancApercuEssai&)> Preparer;
    TPresentateurApercuImp::TypeIssueImpression Issue;
    int Travaux;
    int PagesApres; // the pages the window shows afterwards
};

TEST_F(PresentateurApercuImp, TheOutcomeOfThePrintButtonDecidesTheWindow)
{
    using I = TPresentateurApercuImp::TypeIssueImpression;
    const TCasIssueImpression cas[] = {
        {"sent", [](auto&, auto&) {}, I::Envoye, 1, 0},
        {"stopped by the form before printing",
         [](TPresentateurApercuImp& AP, auto&) { AP.AvantImpression = [] { return false; }; }, I::Reste, 0, 3},
        {"the page-count question answered no: dealt with, closed",
         [](auto&, TBancApercuEssai& AB) {
             auto& imprimante = static_cast<TCibleRapportImprimante&>(*AB.Cible);
             // Three pages against a limit of 1 raise the question, and the answer is no. The
             // refusal comes out of Imprimer as Annule, a return that skips generating the pages
             // again, hence 0 pages afterwards.
             imprimante.Options().DeclencherAlerteCible = true;
             imprimante.Options().LimiteAlerteCible = 1;
             imprimante.Question = [](const QString&, const QString&) { return false; };
         },
         I::Annule, 0, 0},
        {"an empty range sends nothing and the pages are shown again",
         [](TPresentateurApercuImp& AP, auto&) {
             // First page 3 after last page 2 selects nothing: no job starts, and the three pages
             // come back through LancerApercu.
             AP.Modele().PremierePageImp = 3;
             AP.Modele().DernierePageImp = 2;
         },
         I::Reste, 0, 3},
        {"output forbidden", [](auto&, TBancApercuEssai& AB) { AB.Rapport->Options.InterdireSortie = true; }, I::Reste,
         0, 3},
    };
    for (const TCasIssueImpression& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A fresh bench for each row, since a print can drop the pages and changes the options and
        // the job count.
        TBancApercuEssai banc(3);
        TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
        c.Preparer(p, banc);
        EXPECT_EQ(p.Imprimer(), c.Issue);
        EXPECT_EQ(banc.Travaux, c.Travaux);
        EXPECT_EQ(banc.Rapport->NbPages(), c.PagesApres);
    }
}

TEST_F(PresentateurApercuImp, AFailureThePrintHandlerDoesNotAcceptGoesOn)
{
    TBancApercuEssai banc(2);
    TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
    // Thrown inside Imprimer's try block, so it does reach the print handler, which declines it.
    // The expected type also checks that the exception is passed on whole, not cut down to
    // std::exception.
    p.AvantImpression = []() -> bool { throw std::runtime_error("panne"); };
    EXPECT_THROW(p.Imprimer(), std::runtime_error);
}

// The preview places the page inside the border the target's printer cannot reach; a negative
// border from a driver counts as none rather than pulling the page off the paper.
TEST_F(PresentateurApercuImp, ThePrinterBorderComesFromTheTarget)
{
    TBancApercuEssai banc(1);
    TPresentateurApercuImp p(*banc.Rapport, TypeCibleRapport::impCibleImprimante);
    const struct
    {
        // Left, top, right and bottom, in centimetres; Mm holds the same order in millimetres. In
        // the second row 0.635 cm is 6.35 mm, and 6.35 / 25.4 * 96 = 24 pixels. In the third, 1 cm
        // at the top gives 37.8, rounded to 38.
        std::array<double, 4> Valeurs;
        QMarginsF Mm;
        QPoint Ecran96;
    } cas[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0}},
        {{0.635, 0.423, 0.5, 1.27}, {6.35, 4.23, 5, 12.7}, {24, 16}},
        {{-0.5, 1, -1, 0}, {0, 10, 0, 0}, {0, 38}},
    };
    for (const auto& c : cas) {
        // The margins are changed after the presenter is built: it reads them from the target at
        // each call and keeps no copy.
        TMarges& marges = banc.Rapport->Cible().Options().MargesNonImprimable;
        marges.Unite = TypeUniteImp::impCentimetre;
        marges.Valeurs = c.Valeurs;
        const QMarginsF mm = p.MargesNonImprimablesMm();
        EXPECT_NEAR(mm.left(), c.Mm.left(), 1e-9);
        EXPECT_NEAR(mm.top(), c.Mm.top(), 1e-9);
        EXPECT_NEAR(mm.right(), c.Mm.right(), 1e-9);
        EXPECT_NEAR(mm.bottom(), c.Mm.bottom(), 1e-9);
        EXPECT_EQ(p.MargesEcran(96), c.Ecran96);
        // The border is the paper's, not the page's: zooming does not change it.
        p.Modele().SetZoom(200);
        EXPECT_EQ(p.MargesEcran(96), c.Ecran96);
        // Back to 100 so that the next row starts from the same zoom.
        p.Modele().SetZoom(100);
    }
}
