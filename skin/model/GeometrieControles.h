#pragma once
// The shapes and positions the skinned controls draw with, as functions of sizes so that they
// can be checked without a display: rounded regions, cut corners, where a glyph and its caption
// go, the dotted focus frame, the bands of a gradient and the runs of a hatching.
//
// Rectangles here follow the screens' convention: Right and Bottom lie one past the last column
// and row (a QRect's x() + width(), y() + height()).

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

namespace orv {

enum class TCoinsArrondisKind : uint8_t { akHautGauche, akBasGauche, akHautDroit, akBasDroit };

// A set of corners; bits 1, 2, 4, 8 in the order of the kinds.
class TCoinsArrondis
{
public:
    constexpr TCoinsArrondis() = default;
    constexpr TCoinsArrondis(std::initializer_list<TCoinsArrondisKind> ACoins)
    {
        for (TCoinsArrondisKind c : ACoins)
            FBits = uint8_t(FBits | Bit(c));
    }
    constexpr bool Contient(TCoinsArrondisKind ACoin) const { return (FBits & Bit(ACoin)) != 0; }
    constexpr uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TCoinsArrondis&) const = default;

private:
    static constexpr uint8_t Bit(TCoinsArrondisKind ACoin) { return uint8_t(1u << unsigned(ACoin)); }
    uint8_t FBits = 0;
};

// Every corner but the top-left one: the look of the screens' panels.
inline constexpr TCoinsArrondis CoinsArrondisParDefaut{TCoinsArrondisKind::akBasGauche, TCoinsArrondisKind::akHautDroit,
                                                       TCoinsArrondisKind::akBasDroit};

// The region of a rounded control: its rectangle with corners of radius r, the corners missing
// from the set squared by an r x r square. A
// radius larger than half a side becomes the smaller side, so that the corners meet as an
// ellipse; a missing corner's square then covers the control, which comes out square.
QPainterPath CalculerRegion(const QRect& ARect, TCoinsArrondis ACoinsArrondis, int ARayonCourbure);

// The cut-corner region of a W x H control: mode 0 a rounded rectangle with a 5 x 5 ellipse,
// mode 1 the rectangle whose left corners lose a 2-pixel step and right corners a 3-pixel one,
// any other mode the whole rectangle.
QPainterPath CreerRegionCoins(int AW, int AH, int AMode);

// Where a glyph and its caption go in a rectangle: layouts 0 glyph left, 1 right, 2 top, 3
// bottom; AMargin -1 centres the glyph and caption as one block.
struct TDispositionGlyphe
{
    int TexteX = 0;
    int TexteY = 0;
    int GlypheX = 0;
    int GlypheY = 0;
    bool operator==(const TDispositionGlyphe&) const = default;
};
TDispositionGlyphe CalculerDispositionGlyphe(int ALayout, const QRect& ARect, int AGlyphW, int AGlyphH, int ATexteW,
                                             int ATexteH, int ASpacing, int AMargin);

// The pixels a dotted frame lights: the outline walked clockwise from (Left, Top), the column
// x = Right and the row y = Bottom included, every other pixel lit, the first one when
// APremierAllume. None for a rectangle without width or height.
std::vector<QPoint> PointsCadrePointille(const QRect& ARect, bool APremierAllume);

// The bands of a gradient along a length: band i goes from colour i to colour i + 1 over
// [Debut, Fin). None with fewer than two colours, which have no interval to spread over (one
// colour is a plain fill).
struct TBandeDegrade
{
    int Debut = 0;
    int Fin = 0;
    bool operator==(const TBandeDegrade&) const = default;
};
std::vector<TBandeDegrade> BandesDegrade(int ALongueur, int ANombreCouleurs);

// The painted runs of one row r (from 0) of a hatching ALargeur wide: first (r + 1) mod
// (AEspacement + 1) pixels, then AEpaisseur left alone and AEspacement painted in turn. With
// AEspacement 0 nothing is ever painted after the first run, and with both 0 the walk would never
// advance: such a hatching paints no run.
struct TSegmentHachure
{
    int Debut = 0;
    int Longueur = 0;
    bool operator==(const TSegmentHachure&) const = default;
};
std::vector<TSegmentHachure> SegmentsHachure(int ALigne, int ALargeur, unsigned AEspacement, unsigned AEpaisseur);

} // namespace orv
