/*
 * Checks plane geometry on cases small enough to work by hand: a curve made of straight pieces,
 * lines in the plane, and vectors. An operation that may have no answer returns a bool and writes
 * its result through an argument, so the tests assert the bool before they read the value.
 */
#include "skin/model/BitmapChangeColor.h"
#include "skin/model/Droite2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orv;

namespace {

TEST(Geometrie, CourbeParMorceauxInterpoleEtProlonge)
{
    TDroitesParMorceaux courbe;
    // The points go in out of order, yet the curve runs through (0, 0), (50, 80), (100, 100).
    // Between points it interpolates: 75 gives 80 + 25 * 0.4 = 90. Outside them it prolongs the
    // end piece: 120 gives 108, -10 gives -16.
    courbe.AjoutePoint(100, 100);
    courbe.AjoutePoint(0, 0);
    courbe.AjoutePoint(50, 80);
    courbe.AjoutePoint(50, 10); // the same X: the first stays
    EXPECT_EQ(courbe.NombrePoints(), 3);
    const std::pair<double, double> cas[] = {{25, 40}, {75, 90}, {120, 108}, {-10, -16}, {50, 80}};
    for (const auto& [x, y] : cas) {
        double resultat = 0;
        ASSERT_TRUE(courbe.CalculeYFromX(x, resultat)) << x;
        EXPECT_NEAR(resultat, y, 1e-9) << x;
    }
    TDroitesParMorceaux unPoint;
    unPoint.AjoutePoint(1, 1);
    double y;
    EXPECT_FALSE(unPoint.CalculeYFromX(0, y));
}

TEST(Geometrie, IntersectionDeDroites)
{
    // With true, the first argument is the direction and the second a point of the line, here y =
    // 2, which meets y = x at (2, 2).
    const TDroite2D horizontale(TPoint2D(1, 0), TPoint2D(0, 2), true);
    const TDroite2D diagonale(TPoint2D(0, 0), TPoint2D(4, 4), false);
    TPoint2D p;
    ASSERT_TRUE(horizontale.GetPointIntersection(diagonale, p));
    EXPECT_TRUE(p.EstEgalA(TPoint2D(2, 2)));

    // Same direction, opposite directions (a zero determinant), a null direction: no point.
    const TDroite2D parallele(TPoint2D(2, 0), TPoint2D(0, 5), true);
    const TDroite2D opposee(TPoint2D(-1, 0), TPoint2D(0, 5), true);
    const TDroite2D nulle(TPoint2D(0, 0), TPoint2D(0, 5), true);
    // Set beforehand to show that the failed calls leave the point untouched.
    p = TPoint2D(7, 7);
    EXPECT_FALSE(horizontale.GetPointIntersection(parallele, p));
    EXPECT_FALSE(horizontale.GetPointIntersection(opposee, p));
    EXPECT_FALSE(horizontale.GetPointIntersection(nulle, p));
    EXPECT_TRUE(p.EstEgalA(TPoint2D(7, 7)));
    EXPECT_TRUE(horizontale.EstParallele(parallele));
    EXPECT_FALSE(horizontale.EstParallele(opposee));
}

TEST(Geometrie, EquationsEtDistance)
{
    const TDroite2D verticale(TPoint2D(0, 3), TPoint2D(2, 0), true);
    double y, x, ord;
    EXPECT_FALSE(verticale.CalcYFromX(1, y));
    ASSERT_TRUE(verticale.CalcXFromY(10, x));
    EXPECT_DOUBLE_EQ(x, 2);
    // A vertical line has no single height at x = 0: GetOrd0 gives its abscissa instead.
    ASSERT_TRUE(verticale.GetOrd0(ord));
    EXPECT_DOUBLE_EQ(ord, 2);

    const TDroite2D d(TPoint2D(1, 1), TPoint2D(0, 1), true); // y = x + 1
    ASSERT_TRUE(d.GetOrd0(ord));
    EXPECT_DOUBLE_EQ(ord, 1);
    EXPECT_TRUE(d.IsPointBelongTo(TPoint2D(3, 4)));
    double distance;
    TPoint2D pied;
    ASSERT_TRUE(d.DistancePoint(TPoint2D(1, 0), distance, &pied));
    EXPECT_NEAR(distance, std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(pied.EstEgalA(TPoint2D(0, 1)));
    double a, b, c;
    EXPECT_FALSE(TDroite2D().GetEquationForme(a, b, c));
    EXPECT_EQ(a, 0);
}

TEST(Geometrie, VecteursNulsEtRotations)
{
    TPoint2D v(3, 4);
    EXPECT_DOUBLE_EQ(v.Norme(), 5);
    TPoint2D n;
    // With true the turn is clockwise: (3, 4) becomes (4, -3), then is divided by the norm 5.
    ASSERT_TRUE(v.GetVecteurNormal(&n, true));
    EXPECT_TRUE(n.EstEgalA(TPoint2D(0.8, -0.6)));
    EXPECT_FALSE(v.GetVecteurNormal(nullptr, true));
    TPoint2D r;
    ASSERT_TRUE(TPoint2D(1, 0).GetVecteurRotated(&r, std::numbers::pi / 2));
    EXPECT_TRUE(r.EstEgalA(TPoint2D(0, 1)));
    TPoint2D nul;
    // A null vector has no direction to normalise or turn.
    EXPECT_FALSE(nul.Normalise());
    EXPECT_FALSE(nul.GetVecteurRotated(&r, 1));
    EXPECT_TRUE(v.Divise(0).EstEgalA(v));
    EXPECT_DOUBLE_EQ(TPoint2D::Determinant(TPoint2D(1, 2), TPoint2D(3, 4)), -2);
}

} // namespace
