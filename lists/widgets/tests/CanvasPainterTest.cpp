// The canvas over a painter draws a line's pixels from its start up to, not including, its end,
// whatever the pen's width and the line's direction: the grid's lines meet on that rule.

#include "lists/widgets/CanvasPainter.h"
#include "tests/support/Rendu.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <set>

using namespace orv;

namespace {

struct TCasLigneCanvas
{
    const char* Nom;
    int X1, Y1, X2, Y2, Largeur;
};

// The positions along the line's axis where the pen left a pixel.
std::set<int> PositionsPeintesCanvas(const QImage& AImage, bool AHorizontale)
{
    std::set<int> positions;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, y) != qRgb(255, 0, 255))
                positions.insert(AHorizontale ? x : y);
    return positions;
}

TEST(CanvasPainter, UneLigneCouvreDeSonDebutJusquAvantSaFin)
{
    ApplicationRendu();
    const TCasLigneCanvas cas[] = {
        {"horizontale vers la droite", 3, 10, 12, 10, 1},
        {"horizontale vers la gauche", 12, 10, 3, 10, 1},
        {"verticale vers le bas", 10, 3, 10, 12, 1},
        {"verticale vers le haut", 10, 12, 10, 3, 1},
        {"horizontale épaisse", 3, 10, 12, 10, 2},
        {"verticale épaisse", 10, 3, 10, 12, 2},
        {"d'un pixel", 5, 10, 6, 10, 1},
    };
    for (const TCasLigneCanvas& c : cas) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 255));
        {
            QPainter painter(&image);
            TCanvasPainter canvas(painter);
            canvas.LargeurCrayon = c.Largeur;
            canvas.Ligne(c.X1, c.Y1, c.X2, c.Y2);
        }
        const bool horizontale = c.Y1 == c.Y2;
        const int debut = horizontale ? c.X1 : c.Y1, fin = horizontale ? c.X2 : c.Y2;
        std::set<int> attendues;
        for (int p = std::min(debut, fin); p <= std::max(debut, fin); ++p)
            if (p != fin)
                attendues.insert(p);
        EXPECT_EQ(PositionsPeintesCanvas(image, horizontale), attendues) << c.Nom;
    }
}

} // namespace

namespace {
QImage TexteSurUneLigne(const QString& ATexte, uint32_t AFormat, int ALargeur)
{
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TCanvasPainter canvas(p);
    canvas.FondTransparent = true;
    QRect rect(4, 2, ALargeur, 16);
    canvas.TextRect(rect, ATexte, AFormat);
    return image;
}
} // namespace

// A name wider than its cell is drawn as its start and "…" (it was cut in a letter, reading as a
// whole shorter name); one that fits, or a text allowed to wrap, is drawn as it is.
TEST(CanvasPainter, UnTexteTropLargeSurUneLigneFinitParDesPointsDeSuspension)
{
    ApplicationRendu();
    const QString nom = QStringLiteral("Maximilien-Alexandre de La Rochefoucauld");
    QImage mesure(1, 1, QImage::Format_RGB32);
    QPainter p(&mesure);
    const TCanvasPainter canvas(p);
    const QString elide = QFontMetrics(canvas.Font, &mesure).elidedText(nom, Qt::ElideRight, 90);
    p.end();
    ASSERT_TRUE(elide.endsWith(QChar(0x2026)));
    const uint32_t uneLigne = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
    EXPECT_EQ(TexteSurUneLigne(nom, uneLigne, 90), TexteSurUneLigne(elide, uneLigne, 90));
    EXPECT_NE(TexteSurUneLigne(nom, uneLigne, 90), TexteSurUneLigne(nom, uneLigne, 110));
    EXPECT_EQ(TexteSurUneLigne(QStringLiteral("Bob"), uneLigne, 90),
              TexteSurUneLigne(QStringLiteral("Bob"), uneLigne, 110));
    const uint32_t coupure = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
    EXPECT_NE(TexteSurUneLigne(nom, coupure, 90), TexteSurUneLigne(elide, coupure, 90));
}
