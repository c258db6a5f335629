/*
 * Paints a rounded white card holding a coloured timetable and, beside or below it, a product name
 * with an edition caption. DessinerLogoProduit creates the transparent image, chooses the layout
 * from its proportions and passes a rectangle to each of the two painting helpers. They share its
 * painter and leave their own pen, brush or font on it, so each sets what it needs before drawing.
 * The grid is plain geometry, while the names also need a GUI application.
 */
#include "skin/model/LogoProduit.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace orv {

namespace logoproduit_detail {

const QColor CouleurEncre(0x2F, 0x4A, 0x3A);
const QColor CouleurTrait(0xB8, 0xC4, 0xA8);
const QColor CouleurFondCarte(0xFF, 0xFF, 0xFF);

struct TCoursLogo
{
    // Jour is a column from 0 to 4, Debut a slot from 0; Debut + Duree must not pass 6, since the
    // drawing clips nothing to the grid.
    int Jour;
    int Debut;
    int Duree;
    QColor Couleur;
};

// A week of five days and six slots, with courses that never overlap.
const std::array<TCoursLogo, 6> CoursLogo{{
    {0, 0, 2, QColor(0x6B, 0x8E, 0x23)},
    {1, 1, 1, QColor(0xD9, 0x8C, 0x1F)},
    {2, 0, 1, QColor(0x3A, 0x7C, 0xA5)},
    {2, 3, 2, QColor(0x6B, 0x8E, 0x23)},
    {3, 2, 3, QColor(0xB0, 0x4A, 0x3A)},
    {4, 1, 2, QColor(0x3A, 0x7C, 0xA5)},
}};

// The days' band goes above AZone, half a slot high, so the caller has to leave that room: one
// twelfth of AZone's height.
void DessinerGrilleLogo(QPainter& P, const QRectF& AZone)
{
    constexpr int jours = 5;
    constexpr int creneaux = 6;
    const qreal l = AZone.width() / jours;
    const qreal h = AZone.height() / creneaux;
    P.setPen(Qt::NoPen);
    for (const TCoursLogo& c : CoursLogo) {
        // Two pixels are taken off each side so that the block clears the grid lines: a course of
        // 3 slots is 3 * h - 4 high.
        const QRectF r(AZone.left() + c.Jour * l + 2, AZone.top() + c.Debut * h + 2, l - 4, c.Duree * h - 4);
        P.setBrush(c.Couleur);
        P.drawRoundedRect(r, 3, 3);
    }
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(CouleurTrait, 1));
    // The bounds are inclusive to draw the closing edge too: 6 vertical lines for 5 days.
    for (int i = 0; i <= jours; ++i)
        P.drawLine(QPointF(AZone.left() + i * l, AZone.top()), QPointF(AZone.left() + i * l, AZone.bottom()));
    for (int j = 0; j <= creneaux; ++j)
        P.drawLine(QPointF(AZone.left(), AZone.top() + j * h), QPointF(AZone.right(), AZone.top() + j * h));
    // The header band of the days.
    P.setPen(Qt::NoPen);
    P.setBrush(CouleurEncre);
    P.drawRect(QRectF(AZone.left(), AZone.top() - h * 0.5, AZone.width(), h * 0.5));
}

// The largest bold size at which ATexte fits AZone's width, up to AMax points.
QFont PoliceAjustee(const QString& ATexte, qreal ALargeur, int AMax, bool AGras)
{
    QFont police;
    police.setBold(AGras);
    // Sizes are in pixels and tried from AMax down to 7. When even 7 is too wide the font stays at
    // 7 and the text overflows its width.
    for (int taille = AMax; taille > 6; --taille) {
        police.setPixelSize(taille);
        if (QFontMetricsF(police).horizontalAdvance(ATexte) <= ALargeur)
            break;
    }
    return police;
}

void DessinerNomsLogo(QPainter& P, const QRectF& AZone, const QString& AEdition)
{
    // Text needs the font database, which only a GUI application has: a caller without one
    // gets the grid alone rather than an abort.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    const QString produit = QStringLiteral("ORVENTA");
    const QFont grand = PoliceAjustee(produit, AZone.width(), int(AZone.height() * 0.45), true);
    const QFont petit = PoliceAjustee(AEdition, AZone.width(), int(AZone.height() * 0.2), false);
    const qreal hGrand = QFontMetricsF(grand).height();
    // Without an edition the second line counts for nothing, which centres the product's name
    // alone in the zone.
    const qreal hPetit = AEdition.isEmpty() ? 0 : QFontMetricsF(petit).height();
    const qreal haut = AZone.top() + (AZone.height() - hGrand - hPetit) / 2;
    P.setPen(CouleurEncre);
    P.setFont(grand);
    P.drawText(QRectF(AZone.left(), haut, AZone.width(), hGrand), Qt::AlignCenter, produit);
    if (AEdition.isEmpty())
        return;
    P.setFont(petit);
    P.drawText(QRectF(AZone.left(), haut + hGrand, AZone.width(), hPetit), Qt::AlignCenter, AEdition);
}

} // namespace logoproduit_detail

QString EditionLogoProduit(uint8_t AGenreApplication)
{
    switch (AGenreApplication) {
    case 0: return QStringLiteral("Monoposte");
    case 1: return QStringLiteral("Client");
    case 2: return QStringLiteral("Serveur");
    case 4: return QStringLiteral("Net");
    case 5: return QStringLiteral("Contrôleur");
    case 6: return QStringLiteral("Service web");
    // Kind 3 and those above 6 end here; the empty text makes DessinerNomsLogo draw a single line.
    default: return QString();
    }
}

QImage DessinerLogoProduit(uint8_t AGenreApplication, QSize ATaille)
{
    using namespace logoproduit_detail;
    if (ATaille.isEmpty())
        return QImage();
    QImage image(ATaille, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the corners outside the card must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The pen is 1.5 wide and spreads 0.75 on each side of the edge; the inset of 1 keeps it
    // inside the image.
    const QRectF carte = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(CouleurTrait, 1.5));
    p.setBrush(CouleurFondCarte);
    p.drawRoundedRect(carte, 14, 14);
    const qreal marge = std::min(carte.width(), carte.height()) * 0.1;
    const QRectF interieur = carte.adjusted(marge, marge, -marge, -marge);
    const QString edition = EditionLogoProduit(AGenreApplication);
    // A ratio of 3/2 tested in whole numbers: 520 x 260 gives 1040 >= 780, side by side; 321 x 300
    // gives 642 < 900, stacked.
    if (ATaille.width() * 2 >= ATaille.height() * 3) {
        const qreal cote = interieur.height();
        // The top tenth is left for the days' band, which needs 0.9 / 12 = 0.075 of cote.
        DessinerGrilleLogo(p, QRectF(interieur.left(), interieur.top() + cote * 0.1, cote * 0.9, cote * 0.9));
        DessinerNomsLogo(p, QRectF(interieur.left() + cote, interieur.top(), interieur.width() - cote, cote), edition);
    } else {
        const qreal hGrille = interieur.height() * 0.55;
        // The width is held to 1.3 times the height so that a wide card does not stretch the days.
        const qreal lGrille = std::min(interieur.width(), hGrille * 1.3);
        DessinerGrilleLogo(
            p, QRectF(interieur.center().x() - lGrille / 2, interieur.top() + hGrille * 0.1, lGrille, hGrille * 0.9));
        DessinerNomsLogo(p,
                         QRectF(interieur.left(), interieur.top() + hGrille + marge / 2, interieur.width(),
                                interieur.height() - hGrille - marge / 2),
                         edition);
    }
    return image;
}

} // namespace orv
