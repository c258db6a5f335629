/*
 * Measures and converts colours held as 32-bit values, and redraws glyphs so that they stand out
 * from their ground. The contrast half rests on the relative luminance: CouleurLisible chooses a
 * colour with it, and GlypheLisibleSurFond decides with it whether a glyph needs a new ink, then
 * recolours it pixel by pixel. The model half turns a colour into whole hue, saturation and
 * luminance or value figures and back; both directions share the hue, rounding and byte helpers of
 * the detail namespace. Apart from TKXCouleurActive, which stores two colours and calls its owner
 * back, nothing here keeps state between calls.
 */
#include "skin/model/UtilitairesCouleur.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace orv {

namespace {

// The low byte is taken as red and the top byte is ignored, so a system colour must be resolved to
// its plain value before it comes here. The three weights add up to 1: black gives 0 and white
// gives 1.
double LuminanceRelative(TColor AColor)
{
    const auto composante = [](uint32_t AOctet) {
        const double c = double(AOctet) / 255.0;
        // Bytes 0 to 10 fall on the linear part (10 / 255 = 0.0392), 11 and above on the power
        // curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto v = uint32_t(AColor.Valeur);
    return 0.2126 * composante(v & 0xFF) + 0.7152 * composante((v >> 8) & 0xFF) +
           0.0722 * composante((v >> 16) & 0xFF);
}

} // namespace

double RapportContraste(TColor A, TColor B)
{
    const double a = LuminanceRelative(A), b = LuminanceRelative(B);
    // Lighter over darker makes the order of the arguments irrelevant and the result at least 1;
    // the 0.05 keeps the divisor above zero when one colour is black.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TColor CouleurLisible(TColor AVoulue, TColor AFond, double ASeuil, std::initializer_list<TColor> ACandidats)
{
    if (RapportContraste(AVoulue, AFond) >= ASeuil)
        return AVoulue;
    // The wanted colour takes part in the fallback: with no candidates, or none that stands out
    // more, it comes back even though it misses the threshold.
    TColor meilleure = AVoulue;
    for (const TColor c : ACandidats) {
        if (RapportContraste(c, AFond) >= ASeuil)
            return c;
        // The strict comparison leaves a tie to the earlier colour. The search goes on after this,
        // since a later candidate may still reach the threshold.
        if (RapportContraste(c, AFond) > RapportContraste(meilleure, AFond))
            meilleure = c;
    }
    return meilleure;
}

namespace {

// Swaps the red and blue ends and drops the alpha: the pixel 0xFFFF8000 becomes 0x000080FF.
TColor VersTColor(QRgb ARgb)
{
    return TColor(int32_t(uint32_t(qRed(ARgb)) | uint32_t(qGreen(ARgb)) << 8 | uint32_t(qBlue(ARgb)) << 16));
}

} // namespace

QImage GlypheLisibleSurFond(const QImage& AGlyphe, TColor AFond, bool AInactif, std::initializer_list<TColor> AEncres)
{
    QImage image = AGlyphe.convertToFormat(QImage::Format_ARGB32);
    // 1.0 is the lowest ratio there is, so a glyph without a single fully opaque pixel counts as
    // unreadable and gets a new ink.
    double meilleur = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Half-transparent edge pixels are left out: their own colour is not what the eye sees
            // once they are blended with the ground.
            if (qAlpha(p) == 255)
                meilleur = std::max(meilleur, RapportContraste(VersTColor(p), AFond));
        }
    std::optional<TColor> encre;
    if (meilleur < 3.0) {
        // The first ink stands in when none of them reaches 3:1, and black when the list is empty.
        encre = AEncres.size() > 0 ? *AEncres.begin() : TColor(0);
        for (const TColor e : AEncres)
            if (RapportContraste(e, AFond) >= 3.0) {
                encre = e;
                break;
            }
    }
    if (!encre && !AInactif)
        return image;
    const auto f = uint32_t(AFond.Valeur);
    const int fr = int(f & 0xFF), fg = int((f >> 8) & 0xFF), fb = int((f >> 16) & 0xFF);
    // The glyph's inks keep their order reversed: its lightest ink (the one lost on the ground)
    // takes the new ink, a darker one (a mark drawn inside it) goes towards the ground, so that a
    // two-ink glyph keeps its drawing.
    double lmin = 1.0, lmax = 0.0;
    // The luminance range must be complete before the next loop starts, because that loop
    // overwrites the pixels it is measured on.
    if (encre)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0)
                    continue;
                const double l = LuminanceRelative(VersTColor(p));
                lmin = std::min(lmin, l);
                lmax = std::max(lmax, l);
            }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (encre) {
                const auto v = uint32_t(encre->Valeur);
                // u runs from 0 for the lightest ink to 1 for the darkest. A glyph of one ink has
                // no range, so u stays 0 and all of it takes the new ink.
                const double u = lmax > lmin ? (lmax - LuminanceRelative(VersTColor(p))) / (lmax - lmin) : 0.0;
                // Even the darkest ink keeps 15% of the new one and so does not vanish. With black
                // ink on a white ground it becomes 255 * 0.85 = 216.75, rounded to 217.
                const double k = 0.85 * u;
                r = int(std::lround(double(v & 0xFF) * (1 - k) + fr * k));
                g = int(std::lround(double((v >> 8) & 0xFF) * (1 - k) + fg * k));
                b = int(std::lround(double((v >> 16) & 0xFF) * (1 - k) + fb * k));
            }
            if (AInactif) {
                // Applied after the new ink, so a disabled glyph fades from the readable colour:
                // 217 on a ground of 255 gives 236.
                r = (r + fr) / 2;
                g = (g + fg) / 2;
                b = (b + fb) / 2;
            }
            image.setPixel(x, y, qRgba(r, g, b, qAlpha(p)));
        }
    return image;
}

int32_t ArrondiPair(float AValeur)
{
    // nearbyint follows the rounding mode, which nothing in the program changes from to-nearest.
    return int32_t(std::nearbyintf(AValeur));
}

namespace utilitairescouleur_detail {

// Clamping comes before the narrowing, as a component slightly under 0 or over 1 would otherwise
// wrap to the other end of the byte. 0.5 gives 127.5, hence 128.
uint8_t OctetCouleur(float AComposante)
{
    return uint8_t(std::clamp(ArrondiPair(AComposante * 255.0f), 0, 255));
}

// The hue of RGBtoHSL and RGBtoHSV, from the three components, their max and their spread.
float TeinteUtilitairesCouleur(float r, float g, float b, float mx, float d)
{
    // d must not be zero; both callers leave greys out first. For r = 1, g = 0.5, b = 0 the three
    // terms are 0.5, 0.583 and 0.667, and the hue is 0.667 - 0.583 = 0.083, that is 30 degrees.
    const float dR = ((mx - r) / 6.0f + d / 2.0f) / d;
    const float dG = ((mx - g) / 6.0f + d / 2.0f) / d;
    const float dB = ((mx - b) / 6.0f + d / 2.0f) / d;
    float h;
    // The exact comparison holds because mx is a copy of one of the three components.
    if (r == mx)
        h = dB - dG;
    else if (g == mx)
        h = 1.0f / 3.0f + dR - dB;
    else
        h = 2.0f / 3.0f + dG - dR;
    // Between red and blue the difference is negative: r = 1, g = 0, b = 0.5 gives -0.083, brought
    // round to 0.917, or 330 degrees.
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    return h;
}

// One component from its hue shifted by a third of a turn: it climbs from t1 to t2 over the first
// sixth, stays at t2 up to one half, falls back until two thirds and rests at t1. One turn of
// correction is enough for hues of 0 to 360.
float HueToRGB(float t1, float t2, float h)
{
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    if (6.0f * h < 1.0f)
        return t1 + (t2 - t1) * 6.0f * h;
    if (2.0f * h < 1.0f)
        return t2;
    if (3.0f * h < 2.0f)
        return t1 + (t2 - t1) * (2.0f / 3.0f - h) * 6.0f;
    return t1;
}

} // namespace utilitairescouleur_detail

using namespace utilitairescouleur_detail;

TypeCouleurRGB TUtilitairesCouleur::GetRGB(int32_t ACol)
{
    const uint32_t v = uint32_t(ACol);
    return TypeCouleurRGB{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0};
}

int32_t TUtilitairesCouleur::SetRGB(uint8_t AR, uint8_t AG, uint8_t AB)
{
    return int32_t(AR) | int32_t(AG) << 8 | int32_t(AB) << 16;
}

int32_t TUtilitairesCouleur::SetRGB(const TypeCouleurRGB& ARGB)
{
    return SetRGB(ARGB.Rouge, ARGB.Vert, ARGB.Bleu);
}

void TUtilitairesCouleur::RGBtoHSL(TColor AColor, double& ATeinte, double& ASaturation, double& ALuminance)
{
    const TypeCouleurRGB c = GetRGB(AColor.Valeur);
    const float r = float(c.Rouge) / 255.0f;
    const float g = float(c.Vert) / 255.0f;
    const float b = float(c.Bleu) / 255.0f;
    const float mn = std::min({r, g, b});
    const float mx = std::max({r, g, b});
    const float d = mx - mn;
    const float l = (mx + mn) / 2.0f;
    float h = 0.0f;
    float s = 0.0f;
    if (d != 0.0f) {
        // Neither divisor can be zero here: two different components between 0 and 1 have a sum
        // strictly between 0 and 2.
        s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        h = TeinteUtilitairesCouleur(r, g, b, mx, d);
    }
    // Rounding to whole figures loses detail, so converting back need not return the same colour:
    // a grey of 1 has luminance 0.39, stored as 0, and comes back black.
    ATeinte = ArrondiPair(h * 360.0f);
    ASaturation = ArrondiPair(s * 100.0f);
    ALuminance = ArrondiPair(l * 100.0f);
}

TColor TUtilitairesCouleur::HSLtoRGB(double ATeinte, double ASaturation, double ALuminance)
{
    const float h = float(ATeinte) / 360.0f;
    const float s = float(ASaturation) / 100.0f;
    const float l = float(ALuminance) / 100.0f;
    float r, g, b;
    if (s == 0.0f)
        r = g = b = l;
    else {
        // Both formulas meet at l = 0.5. Hue 120, saturation 100, luminance 50 gives t2 = 1 and t1
        // = 0, hence pure green.
        const float t2 = l < 0.5f ? l * (1.0f + s) : (l + s) - s * l;
        const float t1 = 2.0f * l - t2;
        r = HueToRGB(t1, t2, h + 1.0f / 3.0f);
        g = HueToRGB(t1, t2, h);
        b = HueToRGB(t1, t2, h - 1.0f / 3.0f);
    }
    return TColor(SetRGB(OctetCouleur(r), OctetCouleur(g), OctetCouleur(b)));
}

void TUtilitairesCouleur::RGBtoHSV(TColor AColor, double& ATeinte, double& ASaturation, double& AValue)
{
    const TypeCouleurRGB c = GetRGB(AColor.Valeur);
    const float r = float(c.Rouge) / 255.0f;
    const float g = float(c.Vert) / 255.0f;
    const float b = float(c.Bleu) / 255.0f;
    const float mn = std::min({r, g, b});
    const float mx = std::max({r, g, b});
    const float d = mx - mn;
    float h = 0.0f;
    float s = 0.0f;
    if (d != 0.0f) {
        // mx is above zero whenever the spread is, so black never reaches this division.
        s = d / mx;
        h = TeinteUtilitairesCouleur(r, g, b, mx, d);
    }
    ATeinte = ArrondiPair(h * 360.0f);
    ASaturation = ArrondiPair(s * 100.0f);
    AValue = ArrondiPair(mx * 100.0f);
}

TColor TUtilitairesCouleur::HSVtoRGB(double ATeinte, double ASaturation, double AValue)
{
    const float s = float(ASaturation) / 100.0f;
    const float v = float(AValue) / 100.0f;
    float r, g, b;
    if (s == 0.0f)
        r = g = b = v;
    else {
        float h = (float(ATeinte) / 360.0f) * 6.0f;
        // Hue 360 is the same as 0, and RGBtoHSV can return it by rounding up a hue just below.
        if (h == 6.0f)
            h = 0.0f;
        const float i = std::floor(h);
        const float f = h - i;
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        // The whole part picks one of six sectors, the fraction the place in it. Hue 90 at full
        // saturation and value gives h = 1.5, sector 1 and q = 0.5: the components are 128, 255
        // and 0.
        switch (int(i)) {
        case 0:
            r = v;
            g = t;
            b = p;
            break;
        case 1:
            r = q;
            g = v;
            b = p;
            break;
        case 2:
            r = p;
            g = v;
            b = t;
            break;
        case 3:
            r = p;
            g = q;
            b = v;
            break;
        case 4:
            r = t;
            g = p;
            b = v;
            break;
        default:
            r = v;
            g = p;
            b = q;
            break;
        }
    }
    return TColor(SetRGB(OctetCouleur(r), OctetCouleur(g), OctetCouleur(b)));
}

bool TUtilitairesCouleur::EstUnNiveauDeGris(const TypeCouleurRGB& ARGB)
{
    return ARGB.Rouge == ARGB.Vert && ARGB.Vert == ARGB.Bleu;
}

bool TUtilitairesCouleur::EstUnNiveauDeGris(TColor AColor)
{
    return EstUnNiveauDeGris(GetRGB(AColor.Valeur));
}

bool TUtilitairesCouleur::CouleursIdentique(const TypeCouleurRGB& AC1, const TypeCouleurRGB& AC2)
{
    return AC1.Rouge == AC2.Rouge && AC1.Vert == AC2.Vert && AC1.Bleu == AC2.Bleu;
}

TColor TUtilitairesCouleur::CouleurDominante(const QImage& AImage)
{
    if (AImage.isNull() || AImage.width() == 0 || AImage.height() == 0)
        return TColor(0);
    // Both accepted formats store a pixel as one QRgb, which the cast of the scan line below
    // relies on.
    const QImage image = AImage.format() == QImage::Format_RGB32 || AImage.format() == QImage::Format_ARGB32
                             ? AImage
                             : AImage.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<uint32_t, uint32_t> comptes;
    uint32_t meilleur = 0;
    uint32_t meilleurCompte = 0;
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha is not looked at: transparent pixels count with whatever colour they
            // carry.
            const uint32_t couleur =
                uint32_t(SetRGB(uint8_t(qRed(ligne[x])), uint8_t(qGreen(ligne[x])), uint8_t(qBlue(ligne[x]))));
            const uint32_t compte = ++comptes[couleur];
            // On equal counts the colour that reaches the count first stays: the run A, B, B, A
            // gives B.
            if (compte > meilleurCompte) {
                meilleurCompte = compte;
                meilleur = couleur;
            }
        }
    }
    return TColor(int32_t(meilleur));
}

// The starting colours, black and a light grey, are set without calling the owner.
TKXCouleurActive::TKXCouleurActive(std::function<void()> ASurChangement)
    : FSurChangement(std::move(ASurChangement)), FCouleurActive(0), FCouleurInactive(0x00B3B3B3)
{}

// The colour is stored before the call, so an owner that reads it back while repainting gets the
// new one.
void TKXCouleurActive::SetCouleur(bool AActive, TColor AColor)
{
    (AActive ? FCouleurActive : FCouleurInactive) = AColor;
    if (FSurChangement)
        FSurChangement();
}

} // namespace orv
