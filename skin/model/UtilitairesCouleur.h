#pragma once
// Colour arithmetic of the skinned controls: the bytes of a colour, RGB to and from the HSL and
// HSV models, greys, the most frequent colour of a picture, and a control's pair of active and
// inactive colours. The conversions compute in single precision and round half to even, as the
// pictures were tuned with: a recoloured picture depends on the last bit.

#include "platform/rtl/Couleur.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace orv {

// One 32-bit pixel as it lies in memory, blue first: a pixel of a QImage in RGB32 or ARGB32 on
// a little-endian machine.
struct TypeCouleurRGB
{
    uint8_t Bleu = 0;
    uint8_t Vert = 0;
    uint8_t Rouge = 0;
    uint8_t Reserved = 0;

    bool operator==(const TypeCouleurRGB&) const = default;
};
static_assert(sizeof(TypeCouleurRGB) == 4);

class TUtilitairesCouleur
{
public:
    TUtilitairesCouleur() = delete;

    static TypeCouleurRGB GetRGB(int32_t ACol);
    static int32_t SetRGB(uint8_t AR, uint8_t AG, uint8_t AB);
    static int32_t SetRGB(const TypeCouleurRGB& ARGB);

    // Hue 0-360, saturation and luminance 0-100, each a whole number.
    static void RGBtoHSL(TColor AColor, double& ATeinte, double& ASaturation, double& ALuminance);
    static TColor HSLtoRGB(double ATeinte, double ASaturation, double ALuminance);
    // Hue 0-360, saturation and value 0-100, each a whole number.
    static void RGBtoHSV(TColor AColor, double& ATeinte, double& ASaturation, double& AValue);
    static TColor HSVtoRGB(double ATeinte, double ASaturation, double AValue);

    static bool EstUnNiveauDeGris(const TypeCouleurRGB& ARGB);
    static bool EstUnNiveauDeGris(TColor AColor);
    // The three colour bytes (the fourth is not a colour).
    static bool CouleursIdentique(const TypeCouleurRGB& AC1, const TypeCouleurRGB& AC2);
    // The most frequent colour; among colours of the same count, the first met walking from
    // the bottom row up (the order the pictures' bottom-up bitmaps were counted in). An empty
    // picture gives 0.
    static TColor CouleurDominante(const QImage& AImage);
};

// Half to even, from a single-precision value: 127.5 gives 128, 126.5 gives 126.
int32_t ArrondiPair(float AValeur);

// How far apart two colours ($00BBGGRR) read: the ratio of their relative luminances, each plus
// 0.05, the lighter over the darker (1 for equal colours, 21 for black on white).
double RapportContraste(TColor A, TColor B);
// The colour a text or a glyph is drawn in on AFond: AVoulue when it reaches ASeuil against it,
// else the first of ACandidats that does, else the one that stands out most.
TColor CouleurLisible(TColor AVoulue, TColor AFond, double ASeuil, std::initializer_list<TColor> ACandidats);

// A glyph's picture (ARGB, its ground transparent) as it reads on AFond: unchanged when its
// strongest pixel reaches 3:1 against the ground; otherwise its visible pixels in the first of
// AEncres that does (a strip drawn for dark bands shown on a light ground). AInactif: given the
// enabled state's picture, every visible pixel then half-way to the ground, so that a disabled
// glyph is always fainter than the enabled one. The buttons' inks by default: dark teal, black,
// white.
QImage GlypheLisibleSurFond(const QImage& AGlyphe, TColor AFond, bool AInactif,
                            std::initializer_list<TColor> AEncres = {TColor(0x1F3A3A), TColor(0), TColor(0xFFFFFF)});

// A control's colour for its enabled and disabled states. The owner hears of every store,
// even of an unchanged value, to repaint (the model knows no widget).
class TKXCouleurActive
{
public:
    explicit TKXCouleurActive(std::function<void()> ASurChangement = {});

    TColor GetCouleur(bool AActive) const { return AActive ? FCouleurActive : FCouleurInactive; }
    void SetCouleur(bool AActive, TColor AColor);
    TColor CouleurActive() const { return FCouleurActive; }
    TColor CouleurInactive() const { return FCouleurInactive; }
    void SetCouleurActive(TColor AColor) { SetCouleur(true, AColor); }
    void SetCouleurInactive(TColor AColor) { SetCouleur(false, AColor); }

private:
    std::function<void()> FSurChangement;
    TColor FCouleurActive;
    TColor FCouleurInactive;
};

} // namespace orv
