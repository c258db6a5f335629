/*
 * Holds a line as a direction and a point, and derives its equation afresh for each question
 * instead of storing it, so changing either part needs no update elsewhere. The X, Y and
 * intersection queries all go through that equation, and the distance query is built on the
 * intersection. A null direction describes no line, and most queries answer False for it.
 */
#include "skin/model/Droite2D.h"

namespace orv {

TDroite2D::TDroite2D(const TPoint2D& AVecteur, const TPoint2D& APoint, bool AEstVecteur)
{
    if (AEstVecteur)
        ConstructFromVecteurAndPoint(AVecteur, APoint);
    else
        ConstructFrom2Point(AVecteur, APoint);
}

void TDroite2D::ConstructFrom2Point(const TPoint2D& A, const TPoint2D& B)
{
    // Two equal points give a null direction; nothing is reported here, and it is the later
    // queries that refuse it.
    FVecteur = B.Moins(A);
    FPoint = A;
}

void TDroite2D::ConstructFromVecteurAndPoint(const TPoint2D& AVecteur, const TPoint2D& APoint)
{
    FVecteur = AVecteur;
    FPoint = APoint;
}

bool TDroite2D::GetEquationForme(double& AA, double& AB, double& AC) const
{
    if (FVecteur.EstVecteurNul()) {
        AA = AB = AC = 0.0;
        return false;
    }
    // (A, B) is perpendicular to the direction, and C makes the stored point satisfy the equation.
    // Direction (2, 4) through (1, 2) gives A = 4, B = -2, C = 0, so CalcYFromX(3) answers -(4 * 3
    // + 0) / -2 = 6.
    AA = FVecteur.Y();
    AB = -FVecteur.X();
    AC = FVecteur.X() * FPoint.Y() - FVecteur.Y() * FPoint.X();
    return true;
}

bool TDroite2D::CalcYFromX(double AX, double& AY) const
{
    double a, b, c;
    if (!GetEquationForme(a, b, c) || b == 0.0)
        return false;
    AY = -(a * AX + c) / b;
    return true;
}

bool TDroite2D::CalcXFromY(double AY, double& AX) const
{
    double a, b, c;
    if (!GetEquationForme(a, b, c) || a == 0.0)
        return false;
    AX = -(b * AY + c) / a;
    return true;
}

bool TDroite2D::GetOrd0(double& AOrd0) const
{
    if (FVecteur.EstVecteurNul())
        return false;
    if (FVecteur.X() == 0.0)
        AOrd0 = FPoint.X();
    else
        AOrd0 = FPoint.Y() - (FVecteur.Y() / FVecteur.X()) * FPoint.X();
    return true;
}

bool TDroite2D::EstParallele(const TDroite2D& ADroite) const
{
    TPoint2D u1 = FVecteur;
    TPoint2D u2 = ADroite.FVecteur;
    // Normalise works on the local copies, so neither line's own direction changes length.
    if (u1.EstVecteurNul() || u2.EstVecteurNul() || !u1.Normalise() || !u2.Normalise())
        return false;
    return u1.EstEgalA(u2);
}

bool TDroite2D::GetPointIntersection(const TDroite2D& ADroite, TPoint2D& APt) const
{
    if (FVecteur.EstVecteurNul() || ADroite.FVecteur.EstVecteurNul() || EstParallele(ADroite))
        return false;
    double a1, b1, c1, a2, b2, c2;
    if (!GetEquationForme(a1, b1, c1) || !ADroite.GetEquationForme(a2, b2, c2))
        return false;
    const double d = a1 * b2 - a2 * b1;
    // Lines of opposite directions pass the parallel test above; dividing by their zero
    // determinant would answer infinities.
    if (d == 0.0)
        return false;
    APt = TPoint2D((b1 * c2 - b2 * c1) / d, (a2 * c1 - a1 * c2) / d);
    return true;
}

bool TDroite2D::GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const
{
    return FVecteur.GetVecteurNormal(AVecteurNormal, ANorme);
}

bool TDroite2D::IsPointBelongTo(const TPoint2D& APoint) const
{
    double a, b, c;
    GetEquationForme(a, b, c);
    return EstZeroGeometrie(a * APoint.X() + b * APoint.Y() + c);
}

bool TDroite2D::DistancePoint(const TPoint2D& APoint, double& ADistance, TPoint2D* APtOnDroite) const
{
    TPoint2D normale;
    if (!GetVecteurNormal(&normale, true))
        return false;
    // A line along the normal through APoint crosses this one at the foot of the perpendicular, so
    // the distance is the length between the two points.
    const TDroite2D perpendiculaire(normale, APoint, true);
    TPoint2D pied;
    if (!GetPointIntersection(perpendiculaire, pied))
        return false;
    ADistance = pied.Moins(APoint).Norme();
    if (APtOnDroite != nullptr)
        *APtOnDroite = pied;
    return true;
}

} // namespace orv
