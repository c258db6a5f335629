/*
 * Recolours a picture from pairs of source and target colours. A pixel whose colour is in the
 * pairs takes its target directly; another goes through two piecewise curves, one for value and
 * one for saturation, and gets a single common hue. The pairs must be added before the first
 * ChangeImage, which builds the curves once and reuses them until Clear. Computed colours are
 * filed in the same map as the pairs, so each is worked out once.
 */
#include "skin/model/BitmapChangeColor.h"

#include <QtGlobal>
#include <algorithm>

namespace orv {

// QImage holds a 32-bit pixel as 0xAARRGGBB in host order; only on a little-endian host does that
// lie in memory as blue, green, red, alpha, the order the cast in ChangeImage relies on.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "a pixel is read as its bytes, blue first");

// Keeps the points sorted by X with no X twice, so no segment is vertical. The first point given
// for an X wins, and a new point drops the equations, which are rebuilt on the next lookup.
void TDroitesParMorceaux::AjoutePoint(double AX, double AY)
{
    const auto suivant =
        std::find_if(FListePoints.begin(), FListePoints.end(), [AX](const TPoint2D& p) { return p.X() >= AX; });
    if (suivant != FListePoints.end() && suivant->X() == AX)
        return;
    FListePoints.insert(suivant, TPoint2D(AX, AY));
    FListeEquations.clear();
}

bool TDroitesParMorceaux::CalculerEquations()
{
    FListeEquations.clear();
    if (FListePoints.size() < 2)
        return false;
    // Segment i joins points i and i + 1, so n points give n - 1 equations.
    for (size_t i = 0; i + 1 < FListePoints.size(); ++i)
        FListeEquations.emplace_back(FListePoints[i], FListePoints[i + 1], false);
    return true;
}

bool TDroitesParMorceaux::CalculeYFromX(double AX, double& AY)
{
    if (FListeEquations.empty() && !CalculerEquations())
        return false;
    // Takes the first segment whose right end lies beyond AX, or the last one if there is none.
    // With points at 0, 40 and 100, both 40 and 100 select segment 1.
    size_t segment = FListeEquations.size() - 1;
    for (size_t i = 0; i < FListeEquations.size(); ++i)
        if (FListePoints[i + 1].X() > AX) {
            segment = i;
            break;
        }
    return FListeEquations[segment].CalcYFromX(AX, AY);
}

void TDroitesParMorceaux::Clear()
{
    FListePoints.clear();
    FListeEquations.clear();
}

TBitmapChangeColor::TBitmapChangeColor() = default;

TColor TBitmapChangeColor::TransparentColor() const
{
    return TColor(TUtilitairesCouleur::SetRGB(FColorTransparent));
}

void TBitmapChangeColor::SetTransparentColor(TColor AColor)
{
    FColorTransparent = TUtilitairesCouleur::GetRGB(AColor.Valeur);
}

void TBitmapChangeColor::AjouterCouleursEnCorrespondance(TColor AColorSrc, TColor AColorDest)
{
    // A target of 0, which is black, is ignored and adds no pair.
    if (AColorDest.Valeur == 0)
        return;
    FAssociationCouleurs[uint32_t(AColorSrc.Valeur)] = uint32_t(AColorDest.Valeur);
}

bool TBitmapChangeColor::ConstruireCourbes()
{
    for (const auto& [source, cible] : FAssociationCouleurs) {
        double hs, ss, vs, hc, sc, vc;
        TUtilitairesCouleur::RGBtoHSV(TColor(int32_t(source)), hs, ss, vs);
        TUtilitairesCouleur::RGBtoHSV(TColor(int32_t(cible)), hc, sc, vc);
        FCourbeValeur.AjoutePoint(vs, vc);
        FCourbeSaturation.AjoutePoint(ss, sc);
        // Zero stands for "not chosen yet", so the first target with a nonzero hue sets the hue of
        // all computed colours.
        if (FTeinte == 0.0)
            FTeinte = hc;
    }
    // Added after the pairs, these ends only fill gaps: a pair that already gave a point at 0 or
    // 100 keeps its own.
    FCourbeValeur.AjoutePoint(0, 0);
    FCourbeValeur.AjoutePoint(100, 100);
    FCourbeSaturation.AjoutePoint(0, 0);
    FCourbeSaturation.AjoutePoint(100, 100);
    return FCourbeValeur.NombrePoints() > 1;
}

// False means the pixel stays as it is, and ANouveau is then not written.
bool TBitmapChangeColor::CalculerNouvelleCouleur(const TypeCouleurRGB& APixel, TypeCouleurRGB& ANouveau)
{
    if (FTransparent && TUtilitairesCouleur::CouleursIdentique(APixel, FColorTransparent))
        return false;
    if (FIgnoreGris && TUtilitairesCouleur::EstUnNiveauDeGris(APixel))
        return false;
    const uint32_t cle = uint32_t(TUtilitairesCouleur::SetRGB(APixel));
    const auto trouve = FAssociationCouleurs.find(cle);
    if (FChangeSeulementCouleursDuJeuDeCouleur && trouve == FAssociationCouleurs.end())
        return false;
    // White and black stay unchanged even when a pair names them, because this test comes before
    // the target is used.
    if (cle == 0x00FFFFFFu || cle == 0)
        return false;
    uint32_t cible;
    if (trouve != FAssociationCouleurs.end())
        cible = trouve->second;
    else {
        double h, s, v, valeur, saturation;
        TUtilitairesCouleur::RGBtoHSV(TColor(int32_t(cle)), h, s, v);
        if (!FCourbeValeur.CalculeYFromX(v, valeur) || !FCourbeSaturation.CalculeYFromX(s, saturation))
            return false;
        cible = uint32_t(TUtilitairesCouleur::HSVtoRGB(FTeinte, saturation, valeur).Valeur);
        // The next pixel of this colour finds its target in the map and skips the HSV conversion.
        FAssociationCouleurs[cle] = cible;
    }
    ANouveau = TUtilitairesCouleur::GetRGB(int32_t(cible));
    return true;
}

// Works on the caller's image, which may change format, and returns true even if no pixel was
// altered.
bool TBitmapChangeColor::ChangeImage(QImage& AImage)
{
    if (AImage.isNull() || AImage.width() == 0 || AImage.height() == 0)
        return false;
    if (FCourbeValeur.NombrePoints() == 0 && !ConstruireCourbes())
        return false;
    // The transparent test reads the pixel as it was filed, whatever its alpha: convert only
    // formats that are not already 32-bit pixels.
    if (AImage.format() != QImage::Format_RGB32 && AImage.format() != QImage::Format_ARGB32)
        AImage = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = AImage.height() - 1; y >= 0; --y) {
        auto* ligne = reinterpret_cast<TypeCouleurRGB*>(AImage.scanLine(y));
        for (int x = 0; x < AImage.width(); ++x) {
            TypeCouleurRGB nouveau;
            if (CalculerNouvelleCouleur(ligne[x], nouveau)) {
                // The fourth byte is the picture's alpha here, not a spare byte: a recoloured
                // pixel keeps it.
                nouveau.Reserved = ligne[x].Reserved;
                ligne[x] = nouveau;
            }
        }
    }
    return true;
}

// Emptying the curves is what makes the next ChangeImage build them again from the new pairs.
void TBitmapChangeColor::Clear()
{
    FAssociationCouleurs.clear();
    FCourbeValeur.Clear();
    FCourbeSaturation.Clear();
}

} // namespace orv
