/*
 * Exercises the image cache, the loading of named pictures, the writing of text on a picture, the
 * logos, and the conversions between colours, texts and Qt types. Identity and content are checked
 * apart: equal cacheKey values mean two QImage objects share the same data, while == compares the
 * pixels. The CacheImages tests each get a new cache from the fixture; the other tests call free
 * functions or build their own objects. A 2 by 2 picture is the placeholder for a name that cannot
 * be loaded, so many checks look at the size alone.
 */
#include "skin/model/ConversionGraphique.h"
#include "skin/model/GestionLogo.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/ImplGestionCacheImages.h"
#include "skin/model/LogoProduit.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/graphique/CouleursSysteme.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Holds one cache object seen three ways: as the class, for Langue(), which the tests reach
// through it; as the cache interface; and as the provider of replacement texts. FObjet is a plain
// pointer and owns nothing.
class CacheImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FObjet = Creer<TGestionCacheImages>();
        FCache = Ref<IGestionCacheImages>(static_cast<IGestionCacheImages*>(FObjet));
        FTextes = As<IFournisseurTexteRemplacementImage>(FCache);
    }
    // The registry of variants is reached through free functions and is not part of the cache
    // object, so a name registered by one test would still be there in the next.
    void TearDown() override { ViderRegistreDaltonien(); }

    TGestionCacheImages* FObjet = nullptr;
    Ref<IGestionCacheImages> FCache;
    Ref<IFournisseurTexteRemplacementImage> FTextes;
};

// The last argument of GetImage chooses between the shared picture (false) and a separate copy
// (true).
TEST_F(CacheImages, UneImageChargeeUneFoisEtDesCopiesAPart)
{
    const QImage a = FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheVerte"), false);
    const QImage b = FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheVerte"), false);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    const QImage c1 = FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheVerte"), true);
    const QImage c2 = FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheVerte"), true);
    EXPECT_NE(c1.cacheKey(), a.cacheKey());
    // Each request for a copy gives a new one, so painting on the first cannot show in the second.
    EXPECT_NE(c1.cacheKey(), c2.cacheKey());
    // The copies differ in identity only; their pixels are those of the shared picture.
    EXPECT_EQ(c1, a);
    QString cle;
    FCache->GetCle(QStringLiteral("CocheVerte"), TypeClasseGraphique::Png, cle);
    // The key joins the graphic class, "-#" and the resource name, so one name can be cached under
    // several classes.
    EXPECT_EQ(cle, QStringLiteral("TKXPngImage-#CocheVerte"));
}

// The text is looked up from the picture itself, with no name passed along.
TEST_F(CacheImages, TextesDeRemplacement)
{
    const QImage grise = FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheGrise"), false);
    // Starts as something no picture gives, so that an untouched variable is noticed. The later
    // calls reuse it for the same reason: the empty result has to replace "(X)".
    QString texte = QStringLiteral("?");
    FTextes->GetTexteRemplacement(grise, texte);
    EXPECT_EQ(texte, QStringLiteral("(X)"));
    const QImage crayon = FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false);
    FTextes->GetTexteRemplacement(crayon, texte);
    EXPECT_EQ(texte, QString());
    FTextes->GetTexteRemplacement(QImage(), texte);
    EXPECT_EQ(texte, QString());
}

// A language change makes the next request load again, which the new cacheKey shows. The picture
// obtained before keeps its pixels, since a QImage holds its own share of the data.
TEST_F(CacheImages, ChangementDeLangueVideLeCacheSansToucherAuxImagesTenues)
{
    const QImage tenue = FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false);
    FObjet->Langue()->ChangementEffectue(nullptr);
    const QImage nouvelle = FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false);
    EXPECT_NE(nouvelle.cacheKey(), tenue.cacheKey());
    // Compared with a fresh drawing, because the cache no longer gives out the held picture.
    EXPECT_EQ(tenue, DessinerImageRessource(QStringLiteral("crayon")));
    // The texts stay.
    QString texte;
    FTextes->GetTexteRemplacement(FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CocheVerte"), false),
                                  texte);
    EXPECT_EQ(texte, QStringLiteral("X"));
}

// A treatment that counts its runs. The count lives in the caller's variable because the cache
// takes ownership of the treatment, which the test can then no longer question.
class TraitementCompte : public TTraitementImage
{
public:
    explicit TraitementCompte(int& AAppels) : FAppels(AAppels) {}
    QImage Traitement() override
    {
        ++FAppels;
        // 3 by 5 cannot be mistaken for the 2 by 2 placeholder.
        QImage image(3, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }

private:
    int& FAppels;
};

TEST_F(CacheImages, TraitementFaitUneFois)
{
    int appels = 0;
    QString cle;
    // The key is asked of the cache rather than written out, so the treatment is filed under the
    // very key GetImage looks up.
    FCache->GetCle(QStringLiteral("Fabriquee"), TypeClasseGraphique::Png, cle);
    FCache->AjouterTraitement(cle, std::make_unique<TraitementCompte>(appels));
    EXPECT_EQ(FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("Fabriquee"), false).size(), QSize(3, 5));
    // Asking for a copy must not run the treatment again: the copy is made from the picture
    // already cached.
    FCache->GetImage(TypeClasseGraphique::Png, QStringLiteral("Fabriquee"), true);
    EXPECT_EQ(appels, 1);
}

// Only the pencil is registered as having a variant. Emptying the variants must reload that one
// and leave the other picture cached with its key unchanged.
TEST_F(CacheImages, VariantesDaltonienRechargees)
{
    EnregistrerVarianteDaltonien(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"));
    const QImage variante = FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false);
    const QImage autre = FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("Corbeille"), false);
    FCache->ViderVariantesDaltonien();
    EXPECT_NE(FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false).cacheKey(),
              variante.cacheKey());
    EXPECT_EQ(FCache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("Corbeille"), false).cacheKey(),
              autre.cacheKey());
    // With the option on, the variant's name is asked for; we draw none, so the placeholder.
    DefinirOptionDaltonien(true);
    EXPECT_EQ(ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, QStringLiteral("crayon")).size(), QSize(2, 2));
}

TEST(CacheImagesRecense, ObtenirImageCacheParLeRegistre)
{
    // Without a registered cache the function gives a null picture, not the placeholder. This
    // holds only while no other test leaves a cache registered.
    EXPECT_TRUE(ObtenirImageCache(QStringLiteral("crayon")).isNull());
    const Ref<IGestionCacheImages> cache = RecenserGestionCacheImages();
    const QImage a = ObtenirImageCache(QStringLiteral("crayon"), TypeClasseGraphique::Bitmap);
    EXPECT_EQ(a.cacheKey(), cache->GetImage(TypeClasseGraphique::Bitmap, QStringLiteral("crayon"), false).cacheKey());
    EXPECT_EQ(ObtenirImageCache(QStringLiteral("Inconnue")).size(), QSize(2, 2));
    // The dictionary serves the whole program: a cache left in it would make the first check fail
    // when the test is repeated in the same process.
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionCacheImages::IID);
}

// An unknown name, an empty one and names holding a path are treated alike: each gives the
// placeholder rather than a null picture.
TEST(ChargementGraphique, NomInconnuDonneUnSubstitutDeDeuxPixels)
{
    for (const QString& nom :
         {QStringLiteral("Inconnue"), QString(), QStringLiteral("../crayon"), QStringLiteral("/etc/passwd")}) {
        EXPECT_EQ(ChargerGraphiqueRessource(TypeClasseGraphique::Png, nom).size(), QSize(2, 2)) << nom.toStdString();
    }
    EXPECT_EQ(ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, QStringLiteral("crayon")).size(), QSize(18, 18));
    // A strip of six states side by side: 6 * 18 = 108 pixels.
    EXPECT_EQ(
        ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, QStringLiteral("CroixPourFermetureFenetre")).size(),
        QSize(108, 18));
}

TEST(ChargementGraphique, TranchesDUnBoutonPlat)
{
    struct Cas
    {
        bool Inactif, Enfonce, Presse, Survole;
        int Tranche;
    };
    // The order of precedence shows in the rows with several flags: disabled wins over everything,
    // and pressed wins over hovered. A button that is down has slices of its own, 3 at rest and 5
    // when pressed and hovered.
    const Cas cas[] = {{false, false, false, false, 0}, {true, true, true, true, 1},    {false, false, true, true, 2},
                       {false, true, false, false, 3},  {false, false, false, true, 4}, {false, true, true, true, 5}};
    for (const Cas& c : cas) {
        EXPECT_EQ(IndiceTrancheBoutonPlat(c.Inactif, c.Enfonce, c.Presse, c.Survole), c.Tranche);
    }

    const QImage bande = ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, QStringLiteral("MonsieurFiche"));
    TGestionBitmap gestion;
    QImage etat = gestion.InstancierGraphicEtat(18, 18, true, clFuchsia);
    gestion.CopierGraphicEtatDepuisGraphicComplet(etat, bande, 18, 18, 3);
    // Slice 3 starts at x = 3 * 18 = 54.
    EXPECT_EQ(etat, bande.copy(54, 0, 18, 18));
}

TEST(ChargementGraphique, TraitementEcritUnTexteSurLImage)
{
    // Qt needs a QGuiApplication before it can draw text, so this comes first.
    ApplicationGuiEssai();
    const QImage fond = ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, QStringLiteral("BtnVide"));
    TTraitementImageEcriture traitement(TypeClasseGraphique::Bitmap, QStringLiteral("BtnVide"), QStringLiteral("8"),
                                        QStringLiteral("Arial"), 8, TColor(0x0000FF), TFontStyles{TFontStyle::fsBold});
    const QImage ecrite = traitement.Traitement();
    ASSERT_EQ(ecrite.size(), fond.size());
    int rouges = 0;
    // Counts pure red, which is 0x0000FF as a TColor since red is the low byte. Smoothed edges are
    // blends and do not count, and the shapes depend on the installed fonts, so the test asks for
    // more than zero and not for a number.
    for (int y = 0; y < ecrite.height(); ++y)
        for (int x = 0; x < ecrite.width(); ++x)
            rouges += ecrite.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(rouges, 0);
    // A PNG is written on through a bitmap on fuchsia, which becomes transparent again.
    TTraitementImageEcriture png(TypeClasseGraphique::Png, QStringLiteral("Inconnue"), QStringLiteral("8"),
                                 QStringLiteral("Arial"), 8, TColor(0x0000FF), TFontStyles{});
    const QImage surPng = png.Traitement();
    // Tells that the format has an alpha channel, not that some pixel is transparent.
    EXPECT_TRUE(surPng.hasAlphaChannel());
}

// Kinds 5 and 6 have picture names, kind 3 has none. The missing name comes back as an empty text,
// and asking for its picture gives the placeholder.
TEST(ChargementGraphique, Logos)
{
    ApplicationGuiEssai();
    EXPECT_EQ(TGestionLogo::NomGraphic(5), QStringLiteral("AccueilOVControleur"));
    EXPECT_EQ(TGestionLogo::NomGraphicAPropos(6), QStringLiteral("APropos_OVServiceWeb"));
    EXPECT_EQ(TGestionLogo::NomGraphic(3), QString());
    TGestionLogo logo;
    EXPECT_EQ(logo.GetGraphic(3).size(), QSize(2, 2));
    // Without a picture file a kind that has a name gets the drawn picture: a card that is
    // transparent outside its rounded corners and holds the product's name.
    const QImage accueil = logo.GetGraphic(5);
    EXPECT_EQ(accueil.size(), TailleLogoAccueil);
    EXPECT_EQ(qAlpha(accueil.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(accueil.pixel(accueil.width() / 2, accueil.height() / 2)), 255);
    EXPECT_EQ(logo.GetGraphicAPropos(5).size(), TailleLogoAPropos);
    EXPECT_EQ(EditionLogoProduit(5), QStringLiteral("Contrôleur"));
    // An empty size gives a null picture, without an error.
    EXPECT_TRUE(DessinerLogoProduit(5, QSize()).isNull());
}

// HTML writes red first and a TColor keeps it in the low byte, so #FF8000 becomes 0x000080FF.
TEST(ConversionGraphique, CouleursHtml)
{
    TColor c(0x123456);
    ASSERT_TRUE(TMethodesConversionGraphique::StringHtmlToTColor(QStringLiteral("#FF8000"), c));
    EXPECT_EQ(c, TColor(0x000080FF));
    EXPECT_EQ(TMethodesConversionGraphique::TColorToStringHtml(TColor(0x000080FF)), QStringLiteral("#FF8000"));
    // Refused in turn: too short, not hexadecimal, empty, too long, a space inside, an accented
    // letter inside. Length alone would let three of them through.
    for (const QString& faux : {QStringLiteral("#FF80"), QStringLiteral("#GG8000"), QString(),
                                QStringLiteral("#FF8000FF"), QStringLiteral("#FF 800"), QStringLiteral("#FF80é0")}) {
        // Set anew for each text, to show that a refusal leaves the caller's colour as it was.
        TColor intacte(0x123456);
        EXPECT_FALSE(TMethodesConversionGraphique::StringHtmlToTColor(faux, intacte)) << faux.toStdString();
        EXPECT_EQ(intacte, TColor(0x123456));
    }
    // A system colour is written as the colour it stands for.
    EXPECT_EQ(TMethodesConversionGraphique::TColorToStringHtml(clBtnFace),
              TMethodesConversionGraphique::TColorToStringHtml(ColorToRGB(clBtnFace)));
    EXPECT_EQ(TMethodesConversionGraphique::TColorToStringHtml(clWindow), QStringLiteral("#FFFFFF"));
}

TEST(ConversionGraphique, TextesEtStyles)
{
    EXPECT_EQ(TMethodesConversionGraphique::StringToTColor(QStringLiteral("$FF")), TColor(255));
    // -16777201 is 0xFF00000F as a signed number: the top byte marks a system colour and 15 is its
    // index. It is read and written as that number, without being resolved.
    EXPECT_EQ(TMethodesConversionGraphique::StringToTColor(QStringLiteral("-16777201")), clBtnFace);
    // A text that is not a number gives 0, which cannot be told from black.
    EXPECT_EQ(TMethodesConversionGraphique::StringToTColor(QStringLiteral("abc")), TColor(0));
    EXPECT_EQ(TMethodesConversionGraphique::TColorToString(clBtnFace), QStringLiteral("-16777201"));
    // The style names follow each other without a separator, and are written back in the same
    // form.
    const TFontStyles styles = TMethodesConversionGraphique::StringToTFontStyles(QStringLiteral("fsBoldfsItalic"));
    EXPECT_EQ(styles, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(TMethodesConversionGraphique::TFontStylesToString(styles), QStringLiteral("fsBoldfsItalic"));
    // The triple lists blue first: 0x0080FF has blue 0x00, green 0x80 and red 0xFF.
    EXPECT_EQ(TMethodesConversionGraphique::ColorToTriple(TColor(0x0080FF)), (tagRGBTRIPLE{0x00, 0x80, 0xFF}));
}

// System colours come from a fixed table, so the values expected here do not depend on the
// desktop's theme. A plain colour passes through unchanged, and an index outside the table gives
// black.
TEST(CouleursSysteme, TableFixeEtPassageAQColor)
{
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(TColor(0x123456)), TColor(0x123456));
    EXPECT_EQ(ColorToRGB(CouleurSysteme(200)), clBlack);
    EXPECT_EQ(VersQColor(TColor(0x0080FF)), QColor(255, 128, 0));
    // The two special colours differ: clNone becomes a valid but fully transparent colour,
    // clDefault an invalid QColor.
    EXPECT_EQ(VersQColor(clNone).alpha(), 0);
    EXPECT_FALSE(VersQColor(clDefault).isValid());
    // The way through QColor resolves a system colour, so what comes back is its plain value and
    // no longer the index.
    EXPECT_EQ(DepuisQColor(VersQColor(clHighlight)), ColorToRGB(clHighlight));
}

} // namespace
