#pragma once
// A line of the plane (a direction through a point), and its equation A x + B y + C = 0.

#include "skin/model/Point2D.h"

namespace orv {

class TDroite2D
{
public:
    TDroite2D() = default;
    // AEstVecteur: direction AVecteur through APoint; otherwise the line through the points
    // AVecteur and APoint.
    TDroite2D(const TPoint2D& AVecteur, const TPoint2D& APoint, bool AEstVecteur);

    const TPoint2D& Vecteur() const { return FVecteur; }
    const TPoint2D& Point() const { return FPoint; }
    void SetVecteur(const TPoint2D& AVecteur) { FVecteur = AVecteur; }
    void SetPoint(const TPoint2D& APoint) { FPoint = APoint; }
    void Assign(const TDroite2D& ADroite) { *this = ADroite; }

    void ConstructFrom2Point(const TPoint2D& A, const TPoint2D& B);
    void ConstructFromVecteurAndPoint(const TPoint2D& AVecteur, const TPoint2D& APoint);

    // False, with all three 0, for a null direction.
    bool GetEquationForme(double& AA, double& AB, double& AC) const;
    // False for a vertical line.
    bool CalcYFromX(double AX, double& AY) const;
    // False for a horizontal line.
    bool CalcXFromY(double AY, double& AX) const;
    // The ordinate at x = 0; the X of a vertical line.
    bool GetOrd0(double& AOrd0) const;
    // Both directions non-null with equal unit vectors: the same orientation.
    bool EstParallele(const TDroite2D& ADroite) const;
    // False for a null direction, parallel lines, and lines of opposite directions (which
    // never meet either, or are the same line).
    bool GetPointIntersection(const TDroite2D& ADroite, TPoint2D& APt) const;
    bool GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const;
    bool IsPointBelongTo(const TPoint2D& APoint) const;
    // The distance to the foot of the perpendicular through APoint, the foot in APtOnDroite
    // when given.
    bool DistancePoint(const TPoint2D& APoint, double& ADistance, TPoint2D* APtOnDroite) const;

private:
    TPoint2D FVecteur;
    TPoint2D FPoint;
};

} // namespace orv
