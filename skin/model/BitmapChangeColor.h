#pragma once
// The recolouring engine: re-tints a picture so that listed source colours become their target
// colours and every other coloured pixel follows along value and saturation curves drawn
// through those pairs, with the hue of the targets.

#include "skin/model/Droite2D.h"
#include "skin/model/UtilitairesCouleur.h"

#include <QImage>
#include <map>
#include <vector>

namespace orv {

// A piecewise-linear curve through points of distinct X, extrapolated along its end segments.
class TDroitesParMorceaux
{
public:
    // A point whose X is already there is ignored: the first one stays.
    void AjoutePoint(double AX, double AY);
    bool CalculeYFromX(double AX, double& AY);
    void Clear();
    int NombrePoints() const { return int(FListePoints.size()); }

private:
    bool CalculerEquations();

    std::vector<TPoint2D> FListePoints;     // sorted by X
    std::vector<TDroite2D> FListeEquations; // one per pair of neighbours, made on demand
};

class TBitmapChangeColor
{
public:
    TBitmapChangeColor();

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValeur) { FTransparent = AValeur; }
    TColor TransparentColor() const;
    void SetTransparentColor(TColor AColor);
    bool IgnoreNiveauxGris() const { return FIgnoreGris; }
    void SetIgnoreNiveauxGris(bool AValeur) { FIgnoreGris = AValeur; }
    bool ChangeSeulementCouleursDuJeuDeCouleur() const { return FChangeSeulementCouleursDuJeuDeCouleur; }
    void SetChangeSeulementCouleursDuJeuDeCouleur(bool AValeur) { FChangeSeulementCouleursDuJeuDeCouleur = AValeur; }

    // A target of 0 (black) is not kept: 0 means "no pair".
    void AjouterCouleursEnCorrespondance(TColor AColorSrc, TColor AColorDest);
    // Replaces every pixel; the picture becomes 32 bits per pixel (RGB32). False, the picture
    // untouched, when it is empty or no curve can be drawn.
    bool ChangeImage(QImage& AImage);
    void Clear();

private:
    bool ConstruireCourbes();
    bool CalculerNouvelleCouleur(const TypeCouleurRGB& APixel, TypeCouleurRGB& ANouveau);

    bool FTransparent = true;
    TypeCouleurRGB FColorTransparent{255, 0, 255, 0};
    bool FIgnoreGris = true;
    bool FChangeSeulementCouleursDuJeuDeCouleur = false;
    double FTeinte = 0.0;
    TDroitesParMorceaux FCourbeValeur;
    TDroitesParMorceaux FCourbeSaturation;
    std::map<uint32_t, uint32_t> FAssociationCouleurs; // ascending source colours
};

} // namespace orv
