#pragma once
// A point or a vector of the plane, for the curves of the recolouring. A value: the operations
// that made a new point for their caller answer one.

namespace orv {

// Comparisons of coordinates allow this much.
inline constexpr double ToleranceGeometrie = 1e-9;

class TPoint2D
{
public:
    TPoint2D() = default;
    TPoint2D(double AX, double AY) : FX(AX), FY(AY) {}

    double X() const { return FX; }
    double Y() const { return FY; }
    void SetX(double AX) { FX = AX; }
    void SetY(double AY) { FY = AY; }

    void Assign(const TPoint2D& APoint) { *this = APoint; }
    TPoint2D Plus(const TPoint2D& APoint) const { return {FX + APoint.FX, FY + APoint.FY}; }
    TPoint2D Moins(const TPoint2D& APoint) const { return {FX - APoint.FX, FY - APoint.FY}; }
    void PlusEgale(const TPoint2D& APoint);
    void MoinsEgale(const TPoint2D& APoint);
    double ProduitScalaire(const TPoint2D& APoint) const { return FX * APoint.FX + FY * APoint.FY; }
    TPoint2D Multiplie(double AFacteur) const { return {FX * AFacteur, FY * AFacteur}; }
    void MultiplieEgale(double AFacteur);
    // A factor of exactly 0 leaves the values as they are.
    TPoint2D Divise(double AFacteur) const;
    void DiviseEgale(double AFacteur);
    bool EstEgalA(const TPoint2D& APoint) const;
    void SetNull() { FX = FY = 0.0; }
    bool EstVecteurNul() const;
    double Norme() const;
    // False for a null vector (within the tolerance).
    bool Normalise();
    // (Y, -X), normalised when asked; False for a null vector or no target.
    bool GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const;
    // Turned by AAngle radians; False for a null vector or no target.
    bool GetVecteurRotated(TPoint2D* AVecteurRotated, double AAngle) const;

    static double Determinant(double AVct1x, double AVct1y, double AVct2x, double AVct2y);
    static double Determinant(const TPoint2D& AVct1, const TPoint2D& AVct2);

private:
    double FX = 0.0;
    double FY = 0.0;
};

bool EstZeroGeometrie(double AValeur);
bool ValeursEgalesGeometrie(double A, double B);

} // namespace orv
