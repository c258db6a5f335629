/*
 * Does the arithmetic of plane points and vectors. The Egale methods change the object itself,
 * while Divise works on a copy. Division and the null test compare exactly with 0, whereas
 * equality and Normalise allow ToleranceGeometrie. The normal and the rotation write through a
 * pointer and leave the target untouched when they answer False.
 */
#include "skin/model/Point2D.h"

#include <cmath>

namespace orv {

bool EstZeroGeometrie(double AValeur)
{
    return std::fabs(AValeur) <= ToleranceGeometrie;
}

bool ValeursEgalesGeometrie(double A, double B)
{
    return std::fabs(A - B) <= ToleranceGeometrie;
}

void TPoint2D::PlusEgale(const TPoint2D& APoint)
{
    FX += APoint.FX;
    FY += APoint.FY;
}

void TPoint2D::MoinsEgale(const TPoint2D& APoint)
{
    FX -= APoint.FX;
    FY -= APoint.FY;
}

void TPoint2D::MultiplieEgale(double AFacteur)
{
    FX *= AFacteur;
    FY *= AFacteur;
}

TPoint2D TPoint2D::Divise(double AFacteur) const
{
    TPoint2D resultat(*this);
    resultat.DiviseEgale(AFacteur);
    return resultat;
}

void TPoint2D::DiviseEgale(double AFacteur)
{
    if (AFacteur == 0.0)
        return;
    FX /= AFacteur;
    FY /= AFacteur;
}

bool TPoint2D::EstEgalA(const TPoint2D& APoint) const
{
    return ValeursEgalesGeometrie(FX, APoint.FX) && ValeursEgalesGeometrie(FY, APoint.FY);
}

bool TPoint2D::EstVecteurNul() const
{
    // Exact: a vector of length 1e-10 is not null here, yet Normalise refuses it.
    return FX == 0.0 && FY == 0.0;
}

double TPoint2D::Norme() const
{
    return std::sqrt(FX * FX + FY * FY);
}

bool TPoint2D::Normalise()
{
    const double norme = Norme();
    // A refused vector keeps its coordinates.
    if (EstZeroGeometrie(norme))
        return false;
    DiviseEgale(norme);
    return true;
}

bool TPoint2D::GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const
{
    if (AVecteurNormal == nullptr || EstVecteurNul())
        return false;
    *AVecteurNormal = TPoint2D(FY, -FX);
    if (ANorme)
        AVecteurNormal->Normalise();
    return true;
}

bool TPoint2D::GetVecteurRotated(TPoint2D* AVecteurRotated, double AAngle) const
{
    if (AVecteurRotated == nullptr || EstVecteurNul())
        return false;
    // Both new coordinates are worked out before the assignment, so the target may be this vector
    // itself.
    const double c = std::cos(AAngle);
    const double s = std::sin(AAngle);
    *AVecteurRotated = TPoint2D(c * FX - s * FY, s * FX + c * FY);
    return true;
}

double TPoint2D::Determinant(double AVct1x, double AVct1y, double AVct2x, double AVct2y)
{
    // With Y upwards, positive when the second vector turns counterclockwise from the first: (1,
    // 0) and (0, 1) give 1.
    return AVct1x * AVct2y - AVct1y * AVct2x;
}

double TPoint2D::Determinant(const TPoint2D& AVct1, const TPoint2D& AVct2)
{
    return Determinant(AVct1.FX, AVct1.FY, AVct2.FX, AVct2.FY);
}

} // namespace orv
