/*
 * Checks the printing options: their round trip through a property tree, their limits and their
 * conversion to pixels. Writing adds properties to the tree; reading takes over those present and
 * leaves the other fields alone, so a partial tree can be read. Margins and line heights are
 * converted with the current converter, which the fixture keeps in force at 600 dpi for print and
 * 96 for the screen. A new fixture per test also gives an empty tree.
 */
#include "printing/OptionsImpression.h"

#include "platform/rtl/Object.h"
#include "printing/ConvertisseurUnitesImp.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

class OptionsImpressionTest : public ::testing::Test
{
protected:
    TConvertisseurCourant FConvertisseur{std::make_unique<TConvertisseurUnitesImp>(QSize(600, 600), QSize(96, 96))};
    std::unique_ptr<TProprietes, TLibererObjet> FArbre{Creer<TProprietes>()};
};

TEST_F(OptionsImpressionTest, ATreeHoldingOnlyTheOrientationLeavesTheRestAsItWas)
{
    TOptionsRapport options;
    options.AvecDate = false;
    options.Pied = {"un"};
    // 0 is the portrait orientation as stored in a tree.
    FArbre->Ajouter(QStringLiteral("Orientation"), TypeValeurProp::De(int32_t(0)));
    options.LireProps(*FArbre);
    EXPECT_EQ(options.Orientation, TPrinterOrientation::poPortrait);
    EXPECT_FALSE(options.AvecDate);
    EXPECT_EQ(options.Pied, QStringList({"un"}));
    EXPECT_DOUBLE_EQ(options.MargesPage.Valeurs[1], 1.0);
}

TEST_F(OptionsImpressionTest, ReportOptionsGoThroughATreeAndASecondWriteFails)
{
    TOptionsRapport options;
    options.Orientation = TPrinterOrientation::poPortrait;
    options.Pied = {"ligne 1", "ligne 2"};
    options.AvecBase = true;
    options.MargesPage.Valeurs = {1.5, 2, 2.5, 3};
    options.PolicePied.Nom = QStringLiteral("Liberation Serif");
    options.EcrireProps(*FArbre);
    // Dots in a name lead into sub-trees, here that of the page header.
    EXPECT_TRUE(FArbre->ProprieteExiste(QStringLiteral("Page.Entete.NumPage")));
    EXPECT_EQ(FArbre->Get(QStringLiteral("PolicePied.Nom"), QString()), QStringLiteral("Liberation Serif"));

    // A new object, so that the values compared can only come from the tree or the defaults.
    TOptionsRapport relues;
    relues.LireProps(*FArbre);
    EXPECT_EQ(relues.Orientation, TPrinterOrientation::poPortrait);
    EXPECT_EQ(relues.Pied, options.Pied);
    EXPECT_TRUE(relues.AvecBase);
    EXPECT_EQ(relues.MargesPage.Valeurs, options.MargesPage.Valeurs);
    EXPECT_EQ(relues.PolicePied.Nom, options.PolicePied.Nom);

    // The properties exist by now and writing does not replace them, so a write needs a tree
    // without them.
    EXPECT_ANY_THROW(options.EcrireProps(*FArbre));
}

TEST_F(OptionsImpressionTest, CustomDocumentSizeBounds)
{
    // Width is capped at 3000 but accepts 100 as it is, while height is raised to 300 but passes
    // 5000 unchanged.
    const struct
    {
        bool Largeur;
        int Valeur;
        int Attendu;
    } cas[] = {{true, 5000, 3000}, {true, 100, 100}, {false, 100, 300}, {false, 5000, 5000}};
    for (const auto& c : cas) {
        TRenduImage rendu;
        if (c.Largeur) {
            rendu.SetLargeurPersonnalisee(c.Valeur);
            EXPECT_EQ(rendu.TailleDocumentPersonnalise().width(), c.Attendu);
        } else {
            rendu.SetHauteurPersonnalisee(c.Valeur);
            EXPECT_EQ(rendu.TailleDocumentPersonnalise().height(), c.Attendu);
        }
    }
    TRenduImage a3;
    a3.FormatDocument = TypeFormatDocument::impA3;
    // Tenths of a millimetre: A3 is 297 × 420 mm.
    EXPECT_EQ(a3.TailleDocumentMM(), QSize(2970, 4200));
    a3.FormatDocument = TypeFormatDocument::impA4;
    // At the screen's 96 dpi, 210 × 96 / 25.4 = 793.7 and 297 × 96 / 25.4 = 1122.52, just over the
    // half.
    EXPECT_EQ(a3.TailleDocumentPixel(), QSize(794, 1123));
}

TEST_F(OptionsImpressionTest, MarginsInPixels)
{
    TMarges marges;
    marges.Unite = TypeUniteImp::impPixel;
    marges.Valeurs = {2.5, 2.4, 0, 0};
    // Halves go up here, 2.5 to 3, not to even as in Arrondir.
    EXPECT_EQ(marges.EnPixels(0), 3);
    EXPECT_EQ(marges.EnPixels(1), 2);
    marges.Unite = TypeUniteImp::impCentimetre;
    marges.Valeurs = {2.54, 1, 0, 0};
    EXPECT_EQ(marges.EnPixels(0), 600);
    EXPECT_EQ(marges.EnPixels(1), 236);
    marges.Unite = TypeUniteImp::impInch;
    EXPECT_EQ(marges.EnPixels(1), 600);
    EXPECT_NEAR(marges.EnMillimetres(1, true), 25.4, 1e-9);
    marges.SetEnPixels(2, 7);
    // One unit serves the four values, so setting a single margin in pixels switches it for the
    // whole set.
    EXPECT_EQ(marges.Unite, TypeUniteImp::impPixel);
    EXPECT_EQ(marges.EnPixels(2), 7);
}

TEST_F(OptionsImpressionTest, HeaderPresence)
{
    TOptionsRapport options;
    options.AvecDate = options.AvecPage = options.AvecLogo = false;
    options.AvecBase = true;
    options.NomBase = QStringLiteral("   ");
    options.AvecEtablissement = true;
    // An enabled part counts only if it has text to show: a base name made of blanks does not make
    // a header.
    EXPECT_FALSE(options.EnTetePagePresente());
    options.EnteteGauche = QStringLiteral("Lycée");
    EXPECT_TRUE(options.EnTetePagePresente());
}

TEST_F(OptionsImpressionTest, SmallestTextMargin)
{
    TOptionsImprimable options;
    options.MargesTexte.Unite = TypeUniteImp::impPixel;
    options.MargesTexte.Valeurs = {0, 0, 0, 0};
    // Zero margins still give 1 pixel; with 8 as the smallest margin, the result of 6 lies below
    // it.
    EXPECT_EQ(options.MiniMargeTexteEnPixels(), 1);
    options.MargesTexte.Valeurs = {8, 9, 10, 11};
    EXPECT_EQ(options.MiniMargeTexteEnPixels(), 6);
}

TEST_F(OptionsImpressionTest, ThePdfPasswordNeverReachesTheTree)
{
    TOptionsCiblePDF pdf;
    pdf.PDFProtegeParMdp = true;
    pdf.PDFMdp = QStringLiteral("s3cret");
    pdf.OuvertureDossier = true;
    pdf.EcrireProps(*FArbre);
    // Names are compared without regard to case, and string values are searched as well, in case
    // the password is stored under another name.
    for (const auto& [chemin, valeur] : FArbre->Feuilles()) {
        EXPECT_NE(chemin.toUpper(), QStringLiteral("PDFMDP"));
        if (valeur.TypeProp == tvString) {
            EXPECT_FALSE(valeur.VersString().contains(QStringLiteral("s3cret"))) << chemin.toStdString();
        }
    }
    // An older tree that held it: the rest is read, the password is not taken from it.
    FArbre->Ajouter(QStringLiteral("PDFMdP"), TypeValeurProp::De(QStringLiteral("ancien")));
    TOptionsCiblePDF relue;
    relue.LireProps(*FArbre);
    EXPECT_TRUE(relue.PDFProtegeParMdp);
    EXPECT_TRUE(relue.OuvertureDossier);
    EXPECT_TRUE(relue.PDFMdp.isEmpty());
}

TEST_F(OptionsImpressionTest, OlderTreesKeepTheDocumentSizeUnderImageHtml)
{
    FArbre->Ajouter(QStringLiteral("ImageHTML.TailleDocumentPersonnaliseX"), TypeValeurProp::De(int32_t(9000)));
    FArbre->Ajouter(QStringLiteral("ImageHTML.FormatDocument"), TypeValeurProp::De(int32_t(3)));
    FArbre->Ajouter(QStringLiteral("TailleDocumentPersonnaliseX"), TypeValeurProp::De(int32_t(500)));
    TOptionsCibleImage image;
    image.LireProps(*FArbre);
    EXPECT_EQ(image.RenduImage.TailleDocumentPersonnalise().width(), 3000); // the sub-tree, capped
    // 3 is the custom format as stored.
    EXPECT_EQ(image.RenduImage.FormatDocument, TypeFormatDocument::impPersonnalise);
}

TEST_F(OptionsImpressionTest, PrintableOptionsThroughATree)
{
    TOptionsImprimable options;
    options.GestionRenvois = TypeGestionRenvois::impRenvoisApresPage;
    options.RenduTitre.Police.TailleSouhaitee = 14;
    options.EstRenvoisParBloc = true;
    options.EcrireProps(*FArbre);
    TOptionsImprimable relues;
    relues.LireProps(*FArbre);
    EXPECT_EQ(relues.GestionRenvois, TypeGestionRenvois::impRenvoisApresPage);
    EXPECT_EQ(relues.RenduTitre.Police.TailleSouhaitee, 14);
    EXPECT_TRUE(relues.EstRenvoisParBloc);
    // 8 × 600 / 72 = 66.7 and 0.05 × 600 / 2.54 = 11.8, rounded one by one before the sum.
    EXPECT_EQ(relues.HauteurLigneStd(), 67 + 12 + 12); // 8 pt at 600 dpi, 0.05 cm each side
}

} // namespace
} // namespace orv
