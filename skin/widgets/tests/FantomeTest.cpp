// The drag ghost and the information bubble as windows: where they go, the colours a drop target
// gives them, the bubble's outline and their look.

#include "skin/widgets/VclFanto.h"
#include "tests/support/Rendu.h"

#include <QPainter>

using namespace orv;

namespace {

// Builds ghosts and bubbles, positions them in a fixed desktop rectangle so the real screen plays
// no part, then checks their geometry, colours and captured pixels. Positioning comes before any
// check, because it settles the pointer side, the colours and the bubble's size. The fixture
// starts the rendering application before a test creates a widget, and a failed font check in it
// skips the test body. The last test runs without the fixture and covers text measurement and
// freeing.
class Fantome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Compares channel by channel with the tolerance included; alpha is ignored.
bool ProcheFa(QColor A, QColor B, int ATolerance = 8)
{
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

// Skips the one-pixel border, so a frame drawn in the text's colour adds nothing to the count. The
// wide tolerance of 40 also accepts partly blended glyph pixels.
int CompterProches(const QImage& AImage, QColor ACouleur)
{
    int n = 0;
    for (int y = 1; y < AImage.height() - 1; ++y)
        for (int x = 1; x < AImage.width() - 1; ++x)
            n += ProcheFa(Pixel(AImage, x, y), ACouleur, 40) ? 1 : 0;
    return n;
}

const TRectE Bureau{0, 0, 1920, 1080};

// The ghost of a drag, sized to its text the way the lists make it.
void PreparerFantome(TFantome& AFantome)
{
    AFantome.FSansCadre = false;
    AFantome.SetCaption(QStringLiteral("Sélection"));
    AFantome.resize(AFantome.fontMetrics().horizontalAdvance(AFantome.Caption()) + 10, 20);
}

void PreparerBulle(TFantome& ABulle)
{
    ABulle.FBulle = true;
    ABulle.FAvecPointe = true;
    ABulle.FSansCadre = true;
    ABulle.SetCaption(QStringLiteral("Cours de 8h00 à 9h00\r\nSalle 12"));
    ABulle.resize(120, 40);
}

} // namespace

TEST_F(Fantome, PlaceSurLeBureauEtSurSonMoniteur)
{
    struct Cas
    {
        const char* Nom;
        bool Bulle;
        QPoint Point;
        bool Ajuster;
        bool PointeADroite;
    };
    // With the 3-pixel margin the usable right edge is 1917. A ghost at 1915 would start at 1918,
    // so it is pushed back; at 100 it starts at 103. A bubble at 1880 has only 37 pixels left, too
    // few for its text, so it turns to the other side.
    const Cas cas[] = {{"fantome au bord droit", false, {1915, 500}, false, false},
                       {"fantome au milieu", false, {100, 500}, false, false},
                       {"bulle qui se retourne", true, {1880, 500}, true, true},
                       {"bulle au milieu", true, {100, 500}, true, false}};
    for (const Cas& c : cas) {
        TFantome f;
        if (c.Bulle)
            PreparerBulle(f);
        else
            PreparerFantome(f);
        PositionnerFantomeDans(f, c.Point, c.Ajuster, Bureau);
        EXPECT_EQ(f.PointeADroite(), c.PointeADroite) << c.Nom;
        const QRect g = f.geometry();
        EXPECT_GE(g.left(), Bureau.Left + 3) << c.Nom;
        EXPECT_LE(g.left() + g.width(), Bureau.Right - 3) << c.Nom;
        if (!c.Bulle && c.Point.x() > 1800) {
            EXPECT_EQ(g.left() + g.width(), 1917) << c.Nom; // 3 pixels inside the right edge
        } else if (!c.Bulle) {
            EXPECT_EQ(g.left(), c.Point.x() + 3) << c.Nom;
        } else if (c.PointeADroite) {
            EXPECT_LE(g.left() + g.width(), c.Point.x()) << c.Nom; // left of the point
        } else {
            EXPECT_EQ(g.left(), c.Point.x()) << c.Nom;
        }
    }
}

TEST_F(Fantome, CouleursSelonLaCible)
{
    struct Cas
    {
        QPoint Depot;
        QColor Fond;
        QColor Texte;
    };
    // The target is 40 by 30, so x runs from 0 to 39: a drop at 0 is still on it, while 40 and -1
    // are just outside and give red with white text.
    const Cas cas[] = {{{5, 5}, QColor(0xFF, 0xFF, 0x00), Qt::black},
                       {{0, 0}, QColor(0xFF, 0xFF, 0x00), Qt::black},
                       {{40, 5}, QColor(0xFF, 0x00, 0x00), Qt::white},
                       {{-1, 5}, QColor(0xFF, 0x00, 0x00), Qt::white}};
    for (const Cas& c : cas) {
        TFantome f;
        PreparerFantome(f);
        PositionnerFantomeSurCibleDans(f, {300, 300}, c.Depot, 40, 30, Bureau);
        EXPECT_EQ(f.Fond(), c.Fond);
        EXPECT_EQ(f.CouleurTexte(), c.Texte);
        const QImage image = Capturer(f);
        // Background at the side, the frame in the text's colour, and some text drawn.
        EXPECT_TRUE(ProcheFa(Pixel(image, 2, image.height() / 2), c.Fond)) << c.Depot.x();
        EXPECT_TRUE(ProcheFa(Pixel(image, 0, image.height() / 2), c.Texte)) << c.Depot.x();
        EXPECT_GT(CompterProches(image, c.Texte), 20) << c.Depot.x();
    }
}

TEST_F(Fantome, BulleSuitSonContourEtSonTexte)
{
    // The order of insertion is the order on the reference sheet: ghost on target, ghost off
    // target, bubble with its pointer left, then right.
    std::vector<QImage> images;
    {
        TFantome f;
        PreparerFantome(f);
        PositionnerFantomeSurCibleDans(f, {300, 300}, {5, 5}, 40, 30, Bureau);
        images.push_back(Capturer(f));
        // The same ghost moves from x = 5 to x = 50, past the width of 40, so its colours must be
        // worked out again on each call.
        PositionnerFantomeSurCibleDans(f, {300, 300}, {50, 5}, 40, 30, Bureau);
        images.push_back(Capturer(f));
    }
    for (bool aDroite : {false, true}) {
        TFantome b;
        PreparerBulle(b);
        PositionnerFantomeDans(b, {aDroite ? 1880 : 100, 500}, true, Bureau);
        ASSERT_EQ(b.PointeADroite(), aDroite);
        // The bubble took its text's size: the widest line plus the margins and the pointer.
        const QFontMetrics m = b.fontMetrics();
        EXPECT_GE(b.width(), LargeurMaxLignes(&m, b.Caption()) + 6 + 21);
        const QImage image = Capturer(b);
        const int W = image.width();
        const int H = image.height();
        // The pointer is inside the outline (its black edge or the bubble's colour), the other
        // bottom corner outside it.
        const QColor jaune(0xFF, 0xFF, 0xE1);
        auto dedans = [&](QPoint p) {
            const QColor c = Pixel(image, p.x(), p.y());
            return ProcheFa(c, Qt::black, 60) || ProcheFa(c, jaune);
        };
        // The probes mirror each other: column 3 on one side matches W - 4 on the other, and 1
        // matches W - 2.
        const QPoint pointe = aDroite ? QPoint(W - 4, H - 4) : QPoint(3, H - 4);
        const QPoint autre = aDroite ? QPoint(1, H - 2) : QPoint(W - 2, H - 2);
        EXPECT_TRUE(dedans(pointe)) << aDroite;
        EXPECT_FALSE(dedans(autre)) << aDroite;
        EXPECT_TRUE(ProcheFa(Pixel(image, W / 2, 3), jaune)) << aDroite;
        EXPECT_GT(CompterProches(image, Qt::black), 20) << aDroite;
        images.push_back(image);
    }
    int largeur = 0;
    int hauteur = 0;
    for (const QImage& i : images) {
        largeur += i.width() + 4;
        hauteur = std::max(hauteur, i.height());
    }
    // A new QImage holds undefined pixels; the white fill makes the gaps and the space under
    // shorter images the same on every run.
    QImage planche(largeur, hauteur, QImage::Format_ARGB32);
    planche.fill(Qt::white);
    QPainter p(&planche);
    int x = 0;
    for (const QImage& i : images) {
        p.drawImage(x, 0, i);
        x += i.width() + 4;
    }
    // The painter is still in scope during the comparison, so it is ended by hand before the sheet
    // is read.
    p.end();
    EXPECT_TRUE(ComparerReference(planche, QStringLiteral("skin/widgets"), QStringLiteral("fantomes"), {24, 40}));
}

TEST(FantomeServices, LargeurDesLignesEtLiberation)
{
    ApplicationRendu();
    // Allocated on the heap because LibererFiche deletes it and sets this pointer to null.
    TFantome* f = new TFantome;
    const QFontMetrics m = f->fontMetrics();
    EXPECT_EQ(LargeurMaxLignes(nullptr, QStringLiteral("abc")), 0);
    // Lines are measured separately and the widest wins; the widths are not added up.
    EXPECT_EQ(LargeurMaxLignes(&m, QStringLiteral("a\r\nune ligne longue\r\nb")),
              m.horizontalAdvance(QStringLiteral("une ligne longue")));
    EXPECT_EQ(LargeurMaxLignes(&m, QString()), 0);
    LibererFiche(f);
    EXPECT_EQ(f, nullptr);
    LibererFiche(f); // nothing to free: no fault
    EXPECT_EQ(f, nullptr);
}
