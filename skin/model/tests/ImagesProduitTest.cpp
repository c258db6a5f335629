// The product's pictures: every declared name and every base of a letter picture is drawn (a
// missing one would show as the loader's 2 x 2 placeholder), and the letter pictures are filed
// with the cache under their PNG keys and really carry their letter.

#include "skin/model/ImagesProduit.h"
#include "skin/model/ImagesLettres.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/ImplGestionCacheImages.h"

#include "tests/support/ApplicationGuiEssai.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orv;

namespace {

int PixelsOpaques(const QImage& AImage)
{
    const QImage i = AImage.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            n += qAlpha(i.pixel(x, y)) > 0;
    return n;
}

TEST(ImagesProduit, EveryDeclaredPictureIsDrawnOnceAtItsSize)
{
    ApplicationGuiEssai();
    const QStringList noms = NomsImagesProduitDeclarees();
    EXPECT_EQ(noms.size(), 35);
    EXPECT_EQ(QSet<QString>(noms.begin(), noms.end()).size(), noms.size()) << "a name declared twice";
    for (const QString& nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        EXPECT_TRUE(ExisteImageRessource(nom));
        const QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Png, nom);
        EXPECT_EQ(image.size(), QSize(16, 16));
        // Neither blank nor a filled square with nothing to tell it apart.
        const int opaques = PixelsOpaques(image);
        EXPECT_GT(opaques, 20);
    }
    // Pictures of the same shape differ by their colour: no two declared pictures are alike.
    QSet<qint64> empreintes;
    for (const QString& nom : noms)
        empreintes.insert(qHashBits(ChargerGraphiqueRessource(TypeClasseGraphique::Png, nom).constBits(), 16 * 16 * 4));
    EXPECT_EQ(empreintes.size(), noms.size());
}

TEST(ImagesProduit, LetterPicturesAreFiledUnderTheirKeysAndCarryTheirLetter)
{
    ApplicationGuiEssai();
    Ref<TGestionCacheImages> cache = CreerRef<TGestionCacheImages>();
    EnregistrerImagesProduit(*cache);
    QSet<QString> noms;
    for (const TypeImageLettre& l : ImagesLettres) {
        const QString nom = QString::fromUtf16(l.Nom);
        const QString base = QString::fromUtf16(l.Base);
        SCOPED_TRACE(nom.toStdString());
        noms.insert(nom);
        ASSERT_TRUE(ExisteImageRessource(base)) << "base missing";
        const QImage fond =
            ChargerGraphiqueRessource(TypeClasseGraphique::Png, base).convertToFormat(QImage::Format_ARGB32);
        const QImage image =
            cache->GetImage(TypeClasseGraphique::Png, nom, false).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), fond.size());
        EXPECT_EQ(image.size(), base.endsWith(u"12") ? QSize(12, 12) : QSize(16, 16));
        // Pixels drawn towards the letter's colour where the base had another (small letters are
        // smoothed, so few reach the colour itself).
        const int32_t c = l.Couleur.Valeur;
        const QColor lettre(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        const auto distance = [&lettre](QRgb p) {
            return std::abs(qRed(p) - lettre.red()) + std::abs(qGreen(p) - lettre.green()) +
                   std::abs(qBlue(p) - lettre.blue());
        };
        int ecrits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ecrits += distance(image.pixel(x, y)) + 60 < distance(fond.pixel(x, y));
        EXPECT_GE(ecrits, 4) << "no letter written";
        // The ground stays transparent where the base was.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)) == 0, qAlpha(fond.pixel(0, 0)) == 0);
    }
    EXPECT_EQ(noms.size(), 24);
    // A name that is neither a letter picture nor drawn gets the placeholder, not a letter.
    EXPECT_EQ(cache->GetImage(TypeClasseGraphique::Png, QStringLiteral("CoursInconnu"), false).size(), QSize(2, 2));
}

} // namespace
