// The canvas over a painter draws a line's pixels from its start up to, not including, its end,
// whatever the pen's width and the line's direction: the grid's lines meet on that rule.

#include "lists/widgets/CanvasPainter.h"
#include "tests/support/Rendu.h"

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
