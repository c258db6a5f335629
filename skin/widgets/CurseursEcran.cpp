/*
 * Builds a map from number to cursor once, then answers lookups from it. Registration walks the
 * numbers from PremierCurseur to DernierCurseur, skips those without a definition, paints a brush
 * where the definition carries a brush colour and takes a stock shape otherwise. A lookup made
 * before registration finds the map empty and gets the arrow.
 */
#include "skin/widgets/CurseursEcran.h"

#include "skin/model/Curseurs.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace orv {

namespace {

std::map<int, QCursor>& Liste()
{
    static std::map<int, QCursor> liste;
    return liste;
}

} // namespace

QPixmap DessinPinceau(QRgb ACouleur)
{
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The handle from the tip, then the brush's head in its colour, outlined so that a white
    // brush shows on white.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(1, 1, 14, 14);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor::fromRgb(ACouleur));
    p.drawRect(13, 13, 14, 14);
    return image;
}

void EnregistrerCurseursEcran()
{
    std::map<int, QCursor>& liste = Liste();
    if (!liste.empty())
        return;
    for (int n = PremierCurseur; n <= DernierCurseur; ++n) {
        const std::optional<TDefinitionCurseur> d = DefinitionCurseur(n);
        if (!d)
            continue;
        // The hot spot (1, 1) is the point where DessinPinceau starts the handle line, so the two
        // must move together.
        if (d->CouleurPinceau)
            liste.emplace(n, QCursor(DessinPinceau(*d->CouleurPinceau), 1, 1));
        else
            liste.emplace(n, QCursor(d->Forme));
    }
}

QCursor CurseurEcran(int ANumero)
{
    const std::map<int, QCursor>& liste = Liste();
    const auto it = liste.find(ANumero);
    return it != liste.end() ? it->second : QCursor(Qt::ArrowCursor);
}

} // namespace orv
