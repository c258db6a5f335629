/*
 * Records drawing calls in a display list, then checks either the stored primitives and states or
 * the pixels they give once replayed. Most image checks go through the local replay helper, which
 * paints on a white image, and then through a count of dark pixels. Comparing the count in an
 * expected zone with the count over the whole image proves that nothing was drawn elsewhere. The
 * last test runs the same calls through the direct canvas and compares the two images.
 */
#include "platform/graphique/ListeAffichage.h"

#include "tests/support/Rendu.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace orv {
namespace {

class ListeAffichageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        // A fatal failure in SetUp makes the framework skip the test's body.
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Both edges are included, since QRect's bottom() is top + height - 1; the zone must lie within
// the image. Pale smoothed edges, at grey 128 or above, do not count.
int PixelsSombres(const QImage& AImage, const QRect& AZone)
{
    int n = 0;
    for (int y = AZone.top(); y <= AZone.bottom(); ++y)
        for (int x = AZone.left(); x <= AZone.right(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128)
                ++n;
    return n;
}

QImage Rejouer(const TListeAffichage& AListe, QSize ATaille, const QTransform& ATransform = QTransform())
{
    QImage image(ATaille, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, which would falsify the dark counts.
    image.fill(Qt::white);
    QPainter painter(&image);
    AListe.Rejouer(painter, ATransform);
    return image;
}

TEST_F(ListeAffichageTest, PrimitivesKeepTheirDevicePixelsAndTheStateTheyWereDrawnWith)
{
    TListeAffichage liste;
    liste.Etat.Pinceau = Qt::black;
    liste.Remplir(QRect(10, 20, 30, 40));
    liste.Etat.Crayon = Qt::red;
    liste.Ligne(1, 2, 3, 4);
    liste.Ligne(5, 6, 7, 8);
    liste.SetHauteurPolice(-50);
    liste.Texte(100, 200, QStringLiteral("abc"));

    // Fatal, because the lines below index up to element 3.
    ASSERT_EQ(liste.Primitives().size(), 4u);
    EXPECT_EQ(liste.Primitives()[0].Rect(), QRect(10, 20, 30, 40));
    EXPECT_EQ(liste.Primitives()[1].Points, QPolygon({QPoint(1, 2), QPoint(3, 4)}));
    EXPECT_EQ(liste.EtatDe(liste.Primitives()[1]).Crayon, QColor(Qt::red));
    // One state for both lines: a state is kept per change, not per primitive.
    EXPECT_EQ(liste.Primitives()[1].Etat, liste.Primitives()[2].Etat);
    EXPECT_EQ(liste.EtatDe(liste.Primitives()[3]).Police.pixelSize(), 50);
    EXPECT_EQ(liste.Primitives()[3].Points[0], QPoint(100, 200));
}

TEST_F(ListeAffichageTest, ReplayFillsTheSameZoneMovedAndScaled)
{
    TListeAffichage liste;
    // The default brush is white and would leave nothing to count on a white image.
    liste.Etat.Pinceau = Qt::black;
    liste.Remplir(QRect(10, 10, 20, 10));

    const QImage brute = Rejouer(liste, QSize(100, 100));
    EXPECT_EQ(PixelsSombres(brute, QRect(10, 10, 20, 10)), 200);
    EXPECT_EQ(PixelsSombres(brute, QRect(0, 0, 100, 100)), 200);

    QTransform transform;
    // Qt applies the later call to the points first: (10, 10) is scaled to (20, 20), then moved to
    // (70, 60), and 20 x 10 becomes 40 x 20, or 800 pixels. Scaling before translating would
    // double the offset too and start at (120, 100).
    transform.translate(50, 40);
    transform.scale(2, 2);
    const QImage deplacee = Rejouer(liste, QSize(200, 200), transform);
    EXPECT_EQ(PixelsSombres(deplacee, QRect(70, 60, 40, 20)), 800);
    EXPECT_EQ(PixelsSombres(deplacee, QRect(0, 0, 200, 200)), 800);
}

TEST_F(ListeAffichageTest, TextMeasuresAlikeOnTheListAndOnAPainterOfAnotherResolution)
{
    TListeAffichage liste;
    liste.SetHauteurPolice(40);
    const QSize mesure = liste.Mesurer(QStringLiteral("Page 3"));
    EXPECT_GT(mesure.width(), 40);
    EXPECT_GE(mesure.height(), 40);

    liste.Texte(10, 10, QStringLiteral("Page 3"));
    QImage image(400, 100, QImage::Format_RGB32);
    image.setDotsPerMeterX(23622); // 600 dpi: a pixel-size font must not care
    image.setDotsPerMeterY(23622);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        liste.Rejouer(painter);
    }
    // The ink stays inside the measured cell, and there is ink.
    const QRect cellule(10, 10, mesure.width(), mesure.height());
    const int total = PixelsSombres(image, QRect(0, 0, 400, 100));
    EXPECT_GT(total, 100);
    EXPECT_EQ(PixelsSombres(image, cellule.adjusted(-1, -1, 1, 1)), total);
}

TEST_F(ListeAffichageTest, VerticalTextReadsUpwardsFromItsOrigin)
{
    TListeAffichage liste;
    liste.SetHauteurPolice(30);
    liste.Etat.Inclinaison = 900;
    const QSize mesure = liste.Mesurer(QStringLiteral("Vertical"));
    liste.Texte(20, 250, QStringLiteral("Vertical"));
    const QImage image = Rejouer(liste, QSize(200, 300));
    const int total = PixelsSombres(image, QRect(0, 0, 200, 300));
    EXPECT_GT(total, 100);
    // Turned a quarter counter-clockwise, the cell's width runs up from y = 250 and its height
    // runs right from x = 20; one pixel of margin is left on each side.
    EXPECT_EQ(PixelsSombres(image, QRect(19, 250 - mesure.width() - 1, mesure.height() + 2, mesure.width() + 2)),
              total);
}

TEST_F(ListeAffichageTest, AListAppendedWithAnOffsetDrawsAtThatOffset)
{
    TListeAffichage page;
    page.Etat.Pinceau = Qt::black;
    page.Remplir(QRect(0, 0, 10, 10));
    TListeAffichage feuille;
    feuille.Ajouter(page, 0, 0);
    feuille.Ajouter(page, 50, 20);
    ASSERT_EQ(feuille.Primitives().size(), 2u);
    // Only the corner may move: Points[1] holds the size, and shifting it as well would give 60 x
    // 30.
    EXPECT_EQ(feuille.Primitives()[1].Rect(), QRect(50, 20, 10, 10));
    const QImage image = Rejouer(feuille, QSize(100, 100));
    EXPECT_EQ(PixelsSombres(image, QRect(50, 20, 10, 10)), 100);
}

TEST_F(ListeAffichageTest, ThePainterCanvasDrawsWhatTheReplayDraws)
{
    TListeAffichage liste;
    QImage directe(120, 60, QImage::Format_RGB32);
    directe.fill(Qt::white);
    {
        QPainter painter(&directe);
        TCanvasDirect canvas(painter);
        // Both canvases start from the default state and get identical calls; the list records
        // them while the other paints at once.
        for (Canvas* c : {static_cast<Canvas*>(&liste), static_cast<Canvas*>(&canvas)}) {
            c->SetHauteurPolice(20);
            c->Etat.Pinceau = Qt::black;
            c->Remplir(QRect(2, 2, 10, 10));
            c->Ligne(0, 50, 100, 50);
            c->Texte(20, 5, QStringLiteral("Aa"));
        }
    }
    EXPECT_EQ(Rejouer(liste, QSize(120, 60)), directe);
}

} // namespace
} // namespace orv
