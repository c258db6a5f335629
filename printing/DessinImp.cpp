/*
 * Draws the shapes, texts and images of a report on a Canvas, working in the canvas's own pixels
 * and through its current pen, brush and font state. Text goes through three stages: a font height
 * is computed to fit the rectangle, the text is cut or split into lines against measured widths,
 * then it is placed by its alignments. Measuring depends on the font in force, so the height must
 * be set before a text is measured or cut. Many operations change the state under a TEtatSauve,
 * which puts it back at the end. Sizes given in picas need a current converter on the thread.
 */
#include "printing/DessinImp.h"

#include "printing/ConvertisseurUnitesImp.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

namespace {

// Puts the canvas state back when an operation ends, also through an exception.
class TEtatSauve
{
public:
    // The whole state is copied here and written back by the destructor, so the canvas must
    // outlive this object. Changes made to the state in between are lost on purpose.
    explicit TEtatSauve(Canvas& ACanvas) : FCanvas(ACanvas), FEtat(ACanvas.Etat) {}
    ~TEtatSauve() { FCanvas.Etat = FEtat; }
    TEtatSauve(const TEtatSauve&) = delete;
    TEtatSauve& operator=(const TEtatSauve&) = delete;

private:
    Canvas& FCanvas;
    TEtatCanvas FEtat;
};

bool Tient(const Canvas& ACanvas, const QString& ATexte, int ALargeur)
{
    return ACanvas.LargeurTexte(ATexte) <= ALargeur;
}

// Searches backwards among the first AAvant characters for any character of ASeparateurs; 0 means
// none. The result is also the length of the head including its separator: "ab-cd" with "-" gives
// 3, so left(3) is "ab-" and mid(3) is "cd".
int PositionDernierSeparateur(const QString& ATexte, const QString& ASeparateurs, int AAvant)
{
    for (int i = AAvant - 1; i >= 0; --i)
        if (ASeparateurs.contains(ATexte[i]))
            return i + 1; // 1-based, as the rules count
    return 0;
}

} // namespace

QColor CouleurImp(int32_t ABgr)
{
    // Red is in the low byte and blue in the third: 0xF0CAA6 has red 0xA6, green 0xCA and blue
    // 0xF0. The top byte is ignored, so callers for which a negative colour means "none" must test
    // it first.
    return QColor(ABgr & 0xFF, (ABgr >> 8) & 0xFF, (ABgr >> 16) & 0xFF);
}

void TDessinImp::EncadrerRect(Canvas& ACanvas, const TRectImp& R, TypeTraitsCellule ATraits)
{
    // The full frame takes precedence and runs round the rectangle, each side starting where the
    // last one ended. The single sides below are looked at only without it.
    if ((ATraits & impTraitCadre) != 0) {
        ACanvas.Ligne(R.Left, R.Top, R.Right, R.Top);
        ACanvas.Ligne(R.Right, R.Top, R.Right, R.Bottom);
        ACanvas.Ligne(R.Right, R.Bottom, R.Left, R.Bottom);
        ACanvas.Ligne(R.Left, R.Bottom, R.Left, R.Top);
        return;
    }
    if ((ATraits & impTraitHaut) != 0)
        ACanvas.Ligne(R.Left, R.Top, R.Right, R.Top);
    if ((ATraits & impTraitDroite) != 0)
        ACanvas.Ligne(R.Right, R.Top, R.Right, R.Bottom);
    if ((ATraits & impTraitBas) != 0)
        ACanvas.Ligne(R.Right, R.Bottom, R.Left, R.Bottom);
    if ((ATraits & impTraitGauche) != 0)
        ACanvas.Ligne(R.Left, R.Bottom, R.Left, R.Top);
}

void TDessinImp::PeindreRect(Canvas& ACanvas, const TRectImp& ARect, int32_t AColor)
{
    const QColor pinceau = ACanvas.Etat.Pinceau;
    const bool vide = ACanvas.Etat.PinceauVide;
    ACanvas.Etat.Pinceau = CouleurImp(AColor);
    ACanvas.Etat.PinceauVide = false;
    ACanvas.Remplir(ARect.VersQRect());
    ACanvas.Etat.Pinceau = pinceau;
    ACanvas.Etat.PinceauVide = vide;
}

void TDessinImp::PeindreRect(Canvas& ACanvas, TRectImp ARect, int32_t AColor, int AEpaisseurBord)
{
    // The rectangle is a copy, so the caller's stays as it was. Only the right and bottom edges
    // move, which extends the fill under a border of that thickness.
    ARect.Right += AEpaisseurBord;
    ARect.Bottom += AEpaisseurBord;
    PeindreRect(ACanvas, ARect, AColor);
}

void TDessinImp::TracerTrait(Canvas& ACanvas, int X1, int Y1, int X2, int Y2)
{
    ACanvas.Ligne(X1, Y1, X2, Y2);
}

void TDessinImp::TracerTraitDeCouleur(Canvas& ACanvas, int X1, int Y1, int X2, int Y2, int32_t ACouleurTrait,
                                      Qt::PenStyle AStyleTrait)
{
    const TEtatSauve sauve(ACanvas);
    ACanvas.Etat.Crayon = CouleurImp(ACouleurTrait);
    ACanvas.Etat.StyleCrayon = AStyleTrait;
    ACanvas.Ligne(X1, Y1, X2, Y2);
}

void TDessinImp::DessinerEllipseSurCanvas(Canvas& ACanvas, int Xc, int Yc, int a, int b, Qt::PenStyle AStylePen,
                                          int32_t AColorPen, int32_t AColorBrush)
{
    const TEtatSauve sauve(ACanvas);
    // A negative brush colour means an unfilled ellipse. The pen colour has no such convention and
    // is always decoded.
    ACanvas.Etat.PinceauVide = AColorBrush < 0;
    if (AColorBrush >= 0)
        ACanvas.Etat.Pinceau = CouleurImp(AColorBrush);
    ACanvas.Etat.StyleCrayon = AStylePen;
    ACanvas.Etat.Crayon = CouleurImp(AColorPen);
    // a and b are half axes, so the bounding rectangle is twice as large in each direction,
    // centred on Xc, Yc.
    ACanvas.Ellipse(QRect(Xc - a, Yc - b, 2 * a, 2 * b));
}

void TDessinImp::DessinerCercleSurCanvas(Canvas& ACanvas, int Xc, int Yc, int r, Qt::PenStyle AStylePen,
                                         int32_t AColorPen, int32_t AColorBrush)
{
    DessinerEllipseSurCanvas(ACanvas, Xc, Yc, r, r, AStylePen, AColorPen, AColorBrush);
}

// Hatches with 45 degree lines going down to the left. a is where a line meets the top edge, or
// would meet it if that edge were prolonged to the right. A thick stroke is made of adjacent
// one-pixel lines, counted by k up to lignesDuTrait.
void TDessinImp::TracerHachureRect(Canvas& ACanvas, const TRectImp& R, int AEspacement, int32_t ACouleur,
                                   int AEpaisseurPen, int APosXDepart)
{
    const TEtatSauve sauve(ACanvas);
    ACanvas.Etat.Crayon = CouleurImp(ACouleur);
    ACanvas.Etat.LargeurCrayon = 1;
    // A spacing below 1 with a one-line stroke would never move on; the thinnest hatching is
    // one line per pixel.
    const int espacement = std::max(AEspacement, 1);
    const int epaisseur = std::max(AEpaisseurPen, 1);
    const int h = R.Bottom - R.Top;
    int a = R.Left + APosXDepart;
    int lignesDuTrait = epaisseur;
    // The first stroke runs past the end of a period, so its overflow is drawn at the left edge.
    // With spacing 10, thickness 3 and offset 8, one line is drawn at 0 and the next stroke covers
    // 8, 9 and 10, which keeps the pattern continuous between neighbouring rectangles.
    if (APosXDepart + epaisseur > espacement) {
        a = R.Left;
        lignesDuTrait = APosXDepart + epaisseur - espacement;
    }
    int k = 0;
    // Past the right edge the start slides down that edge, and past the height the end slides
    // along the bottom. In a rectangle from 0,0 to 10,4, a = 12 gives a line from 10,2 to 8,4. At
    // Right + h the line would shrink to the bottom right corner.
    while (a < R.Right + h) {
        const QPoint debut = a > R.Right ? QPoint(R.Right, R.Top + a - R.Right) : QPoint(a, R.Top);
        const QPoint fin = a > R.Left + h ? QPoint(a - h, R.Bottom) : QPoint(R.Left, R.Top + a - R.Left);
        ACanvas.Ligne(debut.x(), debut.y(), fin.x(), fin.y());
        if (++k < lignesDuTrait) {
            ++a;
        } else {
            // a stands on the stroke's last line, epaisseur - 1 after its first, so this step puts
            // the next stroke exactly one spacing after the start of this one.
            a += std::max(espacement - epaisseur + 1, 0);
            k = 0;
            lignesDuTrait = epaisseur;
        }
    }
}

// Fills a slanted band of height h. ACoeffHauteur tells how many heights above R.Bottom its upper
// edge lies, the lower edge being one height below that. Coefficient 1 rests on the bottom of R
// with no shift at the base. Coefficient 2 starts where 1 ended, because its k and bas are
// computed like the e and haut of the band below, so stacked bands meet without a gap.
void TDessinImp::EncadrerParallelogramme(Canvas& ACanvas, const TRectImp& R, double AAngle, double ACoeffHauteur,
                                         int32_t AColor)
{
    const int w = R.Largeur();
    const double h = R.Hauteur();
    const double t = std::tan(AAngle * 3.1415926535897932385 / 180);
    const int e = int(std::ceil(t * ACoeffHauteur * h));
    const int k = int(std::ceil(t * (ACoeffHauteur - 1) * h));
    const int bas = R.Bottom - int(std::ceil((ACoeffHauteur - 1) * h));
    const int haut = R.Bottom - int(std::ceil(ACoeffHauteur * h));
    // No state is saved here: the brush keeps this colour after the call.
    ACanvas.Etat.Pinceau = CouleurImp(AColor);
    ACanvas.Etat.PinceauVide = false;
    ACanvas.Polygone(QPolygon({QPoint(R.Left + k, bas), QPoint(R.Left + e, haut), QPoint(R.Left + e + w, haut),
                               QPoint(R.Left + k + w, bas)}));
}

int32_t TDessinImp::CouleurTexteSurFond(int32_t ACouleurFond)
{
    const QColor c = CouleurImp(ACouleurFond);
    // Weighs the channels by perceived brightness and picks black text above 100, white otherwise.
    // Pure green reaches about 150 and gets black; pure red, about 76, gets white.
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 100 ? 0 : 0xFFFFFF;
}

int32_t TDessinImp::GetCouleurPalette(int AIndicePalette)
{
    static constexpr int32_t palette[12] = {0xF0CAA6, 0xFF0000, 0x008000, 0x008080, 0x800000, 0x800080,
                                            0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0x000080, 0xFF00FF};
    // An index of 13 wraps to entry 1. A negative index gives white, except a multiple of 12: -12
    // leaves 0 and takes the first entry.
    const int r = AIndicePalette % 12; // the sign of the dividend, as the system's mod
    return r < 0 ? 0xFFFFFF : palette[r];
}

// ATauxReduction is the share that is kept, centred: 0.5 on a width of 100 takes 25 from each
// side. Rounding can take more than there is, as with a width of 3 and a rate of 0, where each
// side loses 2; the max then leaves an empty rectangle instead of a reversed one.
TRectImp TDessinImp::ReduireRect(TRectImp R, double ATauxReduction)
{
    const int b = Arrondir((1 - ATauxReduction) * R.Largeur() / 2);
    const int a = Arrondir(R.Hauteur() * (1 - ATauxReduction) / 2);
    R.Left += b;
    R.Right = std::max(R.Right - b, R.Left);
    R.Top += a;
    R.Bottom = std::max(R.Bottom - a, R.Top);
    return R;
}

TRectImp TDessinImp::ReductionCarre(TRectImp R, double ARapportCarreRect)
{
    const int largeur = R.Largeur();
    const int hauteur = R.Hauteur();
    // The smaller side decides: a rectangle of 200 by 100 with a ratio of 0.5 gives a square of
    // 50, moved by 75 and 25 to be centred. With a ratio above 1, a side that is not longer than
    // the square keeps its left or top edge and the square grows from there.
    const int cote = std::min(Arrondir(ARapportCarreRect * hauteur), Arrondir(ARapportCarreRect * largeur));
    if (cote < largeur)
        R.Left += (largeur - cote) / 2;
    R.Right = R.Left + cote;
    if (cote < hauteur)
        R.Top += (hauteur - cote) / 2;
    R.Bottom = R.Top + cote;
    return R;
}

// A text that fits is returned without the cut mark. Otherwise characters go from the end one at a
// time, the mark being measured with what remains. If even the mark is too wide, it is returned
// alone, so the result can still exceed ALargeur.
QString TDessinImp::TronquerTexte(const Canvas& ACanvas, int ALargeur, const QString& ATexte,
                                  const QString& ATexteCoupure)
{
    if (Tient(ACanvas, ATexte, ALargeur))
        return ATexte;
    QString reste = ATexte;
    while (!reste.isEmpty()) {
        reste.chop(1);
        if (Tient(ACanvas, reste + ATexteCoupure, ALargeur))
            break;
    }
    return reste + ATexteCoupure;
}

void TDessinImp::EcrireTexte(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, TAlignment AAlignHoriz,
                             TAlignment AAlignVert, bool ACouperSiDepasse, const QString& ATexteCoupure)
{
    const QString texte = ACouperSiDepasse ? TronquerTexte(ACanvas, R.Largeur(), ATexte, ATexteCoupure) : ATexte;
    const QSize etendue = ACanvas.Mesurer(texte);
    const int cx = etendue.width();
    const int cy = etendue.height();
    int y = R.Top;
    // Vertical alignment reuses the horizontal values: left is the top and right is the bottom. At
    // an inclination of 900, tenths of a degree, the measured width lies along the vertical and
    // the text climbs from y, hence cx in the centring.
    if (AAlignVert == TAlignment::taRightJustify)
        y = R.Bottom - cy;
    else if (AAlignVert == TAlignment::taCenter)
        y = ACanvas.Etat.Inclinaison == 900 ? (R.Top + R.Bottom + cx) / 2 : (R.Top + R.Bottom - cy) / 2;
    int x = R.Left;
    if (AAlignHoriz == TAlignment::taRightJustify)
        x = R.Right - cx;
    else if (AAlignHoriz == TAlignment::taCenter && ACanvas.Etat.Inclinaison != 900)
        x = (R.Left + R.Right - cx) / 2;
    ACanvas.Texte(x, y, texte);
}

// Returns the largest height, at most the current one, for which the text should fit. The font is
// changed for measuring and put back before returning, so the caller has to apply the result.
// Vertical text swaps the two sides. An empty rectangle gives 0.
int TDessinImp::CalculerTaillePolice(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, bool AEstTexteVertical)
{
    if (R.EstVide())
        return 0;
    const int largeur = AEstTexteVertical ? R.Hauteur() : R.Largeur();
    const int hauteur = AEstTexteVertical ? R.Largeur() : R.Hauteur();
    const int hauteurOrigine = ACanvas.HauteurPolice();
    int h = hauteurOrigine;
    if (h > hauteur) {
        h = hauteur;
        ACanvas.SetHauteurPolice(h);
    }
    int resultat = h;
    // Measured after the height was capped, so that the proportion below starts from the width at
    // h.
    const int w = ACanvas.LargeurTexte(ATexte);
    if (w > largeur) {
        // Width is taken as proportional to height: a height of 40 giving 200 pixels where 150 are
        // available becomes 30. Real fonts do not scale exactly, so the text is measured again and
        // loses one more pixel if it is still too wide. The size never goes below 1.
        h = std::max(int(std::floor(double(largeur) / w * h)), 1);
        ACanvas.SetHauteurPolice(h);
        resultat = ACanvas.LargeurTexte(ATexte) > largeur ? std::max(h - 1, 1) : h;
    }
    ACanvas.SetHauteurPolice(hauteurOrigine);
    return resultat;
}

int TDessinImp::CalculerTaillePoliceMultiLigne(Canvas& ACanvas, int ALargeur, const QStringList& AStrs)
{
    if (AStrs.isEmpty())
        return ACanvas.HauteurPolice();
    QString plusLarge;
    int largeurMax = -1;
    for (const QString& s : AStrs) {
        const int w = ACanvas.LargeurTexte(s);
        if (w > largeurMax) {
            largeurMax = w;
            plusLarge = s;
        }
    }
    // Only the widest line is fitted, the others being narrower in the same font. The rectangle is
    // one pixel higher than the font so that the height cap never applies and width alone decides.
    return CalculerTaillePolice(ACanvas, TRectImp{0, 0, ALargeur, ACanvas.HauteurPolice() + 1}, plusLarge);
}

void TDessinImp::EcrireTexteAjuste(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, int ATailleMin,
                                   TAlignment AAlignHoriz, TAlignment AAlignVert, bool ACouperSiDepasse,
                                   const QString& ATexteCoupure)
{
    const TEtatSauve sauve(ACanvas);
    // A minimum of zero or less turns the fitting off and keeps the current font. Otherwise the
    // minimum wins over the fitted size, so the text may still be too wide and ACouperSiDepasse
    // then matters.
    if (ATailleMin > 0)
        ACanvas.SetHauteurPolice(std::max(CalculerTaillePolice(ACanvas, ARect, ATexte), ATailleMin));
    EcrireTexte(ACanvas, ARect, ATexte, AAlignHoriz, AAlignVert, ACouperSiDepasse, ATexteCoupure);
}

void TDessinImp::EcrireTexteVertical(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, TAlignment AAlignHoriz,
                                     TAlignment AAlignVert, bool ACouperTexte, const QString& ATexteCoupure)
{
    const TEtatSauve sauve(ACanvas);
    ACanvas.Etat.Inclinaison = 900;
    const QString texte = ACouperTexte ? TronquerTexte(ACanvas, R.Hauteur(), ATexte, ATexteCoupure) : ATexte;
    const QSize etendue = ACanvas.Mesurer(texte);
    const int w = etendue.width();
    const int h = etendue.height();
    // The text climbs from y, so aligning it to the top means starting one text length below: with
    // Top at 100 and a length of 60 it starts at 160 and ends at 100. Across the column, the text
    // height h plays the part of the width.
    int y = R.Top + w;
    if (AAlignVert == TAlignment::taRightJustify)
        y = R.Bottom;
    else if (AAlignVert == TAlignment::taCenter)
        y = (R.Top + R.Bottom) / 2 + w / 2;
    int x = R.Left;
    if (AAlignHoriz == TAlignment::taRightJustify)
        x = R.Right - h;
    else if (AAlignHoriz == TAlignment::taCenter)
        x = (R.Left + R.Right) / 2 - h / 2;
    ACanvas.Texte(x, y, texte);
}

void TDessinImp::EcrireTexteVerticalAjuste(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, int ATailleMin,
                                           TAlignment AAlignHoriz, TAlignment AAlignVert, bool ACouperSiDepasse,
                                           const QString& ATexteCoupure)
{
    const TEtatSauve sauve(ACanvas);
    if (ATailleMin > 0) {
        // The cell laid on its side, with the same bottom left corner: 50 wide by 200 high becomes
        // 200 by 50. The horizontal fitting then compares the text's length with the cell's
        // height.
        const TRectImp tourne{R.Left, R.Bottom - R.Largeur(), R.Left + R.Hauteur(), R.Bottom};
        ACanvas.SetHauteurPolice(std::max(CalculerTaillePolice(ACanvas, tourne, ATexte), ATailleMin));
    }
    EcrireTexteVertical(ACanvas, R, ATexte, AAlignHoriz, AAlignVert, ACouperSiDepasse, ATexteCoupure);
}

void TDessinImp::EcrireTexteAvecAngle(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, double AAngle,
                                      TAlignment AAlignHoriz)
{
    const TEtatSauve sauve(ACanvas);
    // Rounded up to the next tenth of a degree, whereas EcrireTexteIncline rounds to the nearest:
    // 12.34 gives 124 here and 123 there.
    ACanvas.Etat.Inclinaison = int(std::ceil(AAngle * 10));
    // Half a letter's height serves as the margin from the left and bottom edges. Right alignment
    // keeps one and a half times that.
    const int d = ACanvas.HauteurTexte(QStringLiteral("T")) / 2;
    int x = R.Left + d;
    if (AAlignHoriz == TAlignment::taRightJustify)
        x = R.Right - (3 * d) / 2;
    else if (AAlignHoriz == TAlignment::taCenter)
        x = R.Left + (R.Largeur() - d) / 2;
    ACanvas.Texte(x, R.Bottom - d, ATexte);
}

TEtatCanvas TDessinImp::CreerPoliceInclinee(const TEtatCanvas& AModele, int AAngle)
{
    TEtatCanvas etat = AModele;
    etat.Inclinaison = AAngle;
    return etat;
}

void TDessinImp::EcrireTexteIncline(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, double AAngle,
                                    bool AEffacerRectangle)
{
    const TEtatSauve sauve(ACanvas);
    ACanvas.Etat = CreerPoliceInclinee(ACanvas.Etat, Arrondir(AAngle * 10));
    if (!AEffacerRectangle) {
        ACanvas.Texte(R.Left, R.Bottom, ATexte);
        return;
    }
    // The erasing uses the caller's brush, and an empty brush erases nothing. In this mode the
    // text is also anchored one font height above the bottom, not on it.
    if (!ACanvas.Etat.PinceauVide && !R.EstVide())
        ACanvas.Remplir(QRect(R.Left, R.Top, R.Largeur(), R.Hauteur()));
    ACanvas.Texte(R.Left, R.Bottom - std::abs(ACanvas.HauteurPolice()), ATexte);
}

// Fits the text by width first, then lowers the font until the slanted text also fits the height.
// The result is negative, unlike that of CalculerTaillePolice, or 0 for an empty rectangle; the
// caller's font is left unchanged.
int TDessinImp::CalculerTaillePoliceAvecAngle(Canvas& ACanvas, const TRectImp& R, const QString& ATexte, double AAngle)
{
    if (R.EstVide())
        return 0;
    const TEtatSauve sauve(ACanvas);
    // Fonts here are sized in device pixels: the size drops a pixel at a time (finer than a
    // point at printer resolutions), and every turn lowers it, so the loop ends.
    int hauteur = 0;
    for (;;) {
        // The current font height is the ceiling of this call, so the reduction made at the end of
        // a turn carries over to the next.
        hauteur = std::abs(CalculerTaillePolice(ACanvas, R, ATexte));
        ACanvas.SetHauteurPolice(hauteur);
        if (hauteur <= 1)
            break;
        const QSize e = ACanvas.Mesurer(ATexte);
        const double angle = e.width() > 0 ? std::atan(double(e.height()) / e.width()) : std::numbers::pi / 2;
        // Height taken by the turned text, from its diagonal and the diagonal's own angle; it
        // equals width * sin + height * cos. A text of 100 by 20 at 30 degrees takes 50 + 17.3, so
        // 67 pixels.
        const int d = Arrondir(std::sin(angle + AAngle * std::numbers::pi / 180) * std::hypot(e.height(), e.width()));
        if (d <= R.Hauteur())
            break;
        ACanvas.SetHauteurPolice(hauteur - 1);
    }
    return -std::abs(hauteur);
}

void TDessinImp::EcrireTextesDroiteEtGaucheAjustes(Canvas& ACanvas, const TRectImp& R, const QString& ATexteDroite,
                                                   const QString& ATexteGauche, int ATailleMin, TAlignment AAlignVert)
{
    // Both texts and a blank between them must share the width. If they need 200 pixels where 100
    // are available, the ratio is 2 and a height of 40 becomes 20, but not less than ATailleMin.
    // The reduced height stays on the canvas after the call.
    if (R.Largeur() > 0) {
        const double ratio = double(ACanvas.LargeurTexte(ATexteGauche) + ACanvas.LargeurTexte(ATexteDroite) +
                                    ACanvas.LargeurTexte(QStringLiteral(" "))) /
                             R.Largeur();
        if (ratio > 0.999)
            ACanvas.SetHauteurPolice(
                std::max(int(std::floor(std::abs(ACanvas.HauteurPolice()) / ratio)), std::abs(ATailleMin)));
    }
    if (!ATexteGauche.isEmpty()) {
        TRectImp gauche = R;
        // The right text has priority: the left one gets what remains after it and a blank, and is
        // not drawn when nothing remains.
        gauche.Right -= ACanvas.LargeurTexte(ATexteDroite) + ACanvas.LargeurTexte(QStringLiteral(" "));
        if (gauche.Right > gauche.Left)
            EcrireTexte(ACanvas, gauche, ATexteGauche, TAlignment::taLeftJustify, AAlignVert, true,
                        QStringLiteral("."));
    }
    if (!ATexteDroite.isEmpty())
        EcrireTexte(ACanvas, R, ATexteDroite, TAlignment::taRightJustify, AAlignVert, true, QStringLiteral("."));
}

// Appends the lines to ATableauChaine without clearing it; a blank text adds one empty line. Each
// turn strips pieces from the end into report until the head fits, stores the head, then starts
// again with report. With room for six equal characters, "aaa bbb cc" first gives up "cc", then
// "bbb"; "aaa" is stored and "bbb cc" fits on the next line.
bool TDessinImp::DecomposerTexte(const Canvas& ACanvas, const QString& AChaineADecouper, int ALargeurMax,
                                 const QString& ASeparateur, QStringList& ATableauChaine)
{
    QString reste = AChaineADecouper.trimmed();
    if (reste.isEmpty()) {
        ATableauChaine.append(QString());
        return true;
    }
    bool resultat = true;
    QString report;
    for (;;) {
        if (reste.isEmpty())
            return resultat;
        if (report.isEmpty() && Tient(ACanvas, reste, ALargeurMax)) {
            ATableauChaine.append(reste);
            return resultat;
        }
        // Pieces are taken off the end of the line until what is left fits.
        do {
            int p = PositionDernierSeparateur(reste, ASeparateur, int(reste.size()));
            // A separator that closes the line offers no cut, so the one before it is sought:
            // "ab-cd-" splits into "ab-" and "cd-". A separator standing alone is left as it is,
            // to avoid searching an empty range.
            if (p == reste.size() && reste.size() > 1)
                p = PositionDernierSeparateur(reste, ASeparateur, int(reste.size()) - 1);
            QString queue = (p == 0 ? reste : reste.mid(p)).trimmed();
            QString tete = p == 0 ? QString() : reste.left(p).trimmed();
            if (queue.isEmpty())
                return false;
            // Forced cutting waits until the head fits. While the head is too wide as well, the
            // wide piece simply goes to report and is dealt with on a later line.
            if (!Tient(ACanvas, queue, ALargeurMax) && Tient(ACanvas, tete, ALargeurMax)) {
                // A piece wider than the line: cut it at blanks, else inside it, from its end.
                tete = reste;
                queue.clear();
                while (!tete.isEmpty() && !Tient(ACanvas, tete, ALargeurMax)) {
                    const qsizetype blanc = tete.lastIndexOf(QLatin1Char(' '));
                    if (blanc >= 0) {
                        queue = tete.mid(blanc + 1) + queue;
                        tete = tete.left(blanc).trimmed();
                    } else {
                        queue = tete.right(1) + queue;
                        tete.chop(1);
                    }
                }
                resultat = false;
            }
            // Pieces come off from right to left, so each new one goes in front of those already
            // carried over.
            report = report.isEmpty() ? queue : queue + QLatin1Char(' ') + report;
            reste = tete;
        } while (!reste.isEmpty() && !Tient(ACanvas, reste, ALargeurMax));
        if (reste.isEmpty())
            return resultat; // the carry-over is dropped, as the system did
        ATableauChaine.append(reste);
        reste = report;
        report.clear();
        // A stored line cancels an earlier forced cut. False therefore remains only when a cut
        // left nothing that fits on the line, or when a piece was empty once trimmed.
        resultat = true;
    }
}

bool TDessinImp::DecomposerTexteAvecRetourChariot(const Canvas& ACanvas, const QString& AChaineADecouper,
                                                  int ALargeurMax, const QString& ASeparateur,
                                                  QStringList& ATableauChaine)
{
    bool resultat = true;
    const QStringList paragraphes = AChaineADecouper.trimmed().split(QStringLiteral("\r\n"));
    // The call stands before && so that each paragraph is still split after one has failed;
    // swapping the operands would lose the rest of the text. An empty paragraph keeps its place as
    // an empty line.
    for (const QString& paragraphe : paragraphes)
        resultat = DecomposerTexte(ACanvas, paragraphe, ALargeurMax, ASeparateur, ATableauChaine) && resultat;
    return resultat;
}

// Returns true only if the text could be split and was drawn as lines, even when some did not fit
// in height. False means either that nothing was drawn, for a blank text or no room for one line,
// or that the text was drawn on a single line, cut if needed.
bool TDessinImp::EcrireTexteMultiligne(Canvas& ACanvas, const TRectImp& R, const QString& ATexte,
                                       TAlignment AAlignHoriz, TAlignment AAlignVert, int AMargeVertical,
                                       const QString& ASeparateur, const QString& ATexteCoupure)
{
    const int l = std::abs(ACanvas.HauteurPolice()) + AMargeVertical;
    // Count of whole lines that fit: a height of 100 with a font of 20 and a margin of 5 gives 4.
    const int n = l > 0 ? R.Hauteur() / l : 0;
    if (n <= 0 || ATexte.trimmed().isEmpty())
        return false;
    QStringList lignes;
    if (DecomposerTexteAvecRetourChariot(ACanvas, ATexte, R.Largeur(), ASeparateur, lignes)) {
        if (lignes.size() > n) {
            // The last visible line takes in the following one, so that EcrireTexte can cut it and
            // show ATexteCoupure when the two are too wide together. Lines after that one are not
            // drawn.
            lignes[n - 1] = lignes[n - 1] + ASeparateur + lignes[n];
        }
        const int m = std::min(int(lignes.size()), n);
        TRectImp zone = R;
        if (AAlignVert == TAlignment::taCenter) {
            // Shrinks the zone to the block of m lines around the middle: from 0 to 100 with two
            // lines of 25, it becomes 25 to 75.
            zone.Top = R.Top + (R.Bottom - R.Top) / 2 - (l * m) / 2;
            zone.Bottom = (l * m) / 2 + R.Bottom - (R.Bottom - R.Top) / 2;
        }
        for (int g = 0; g < m; ++g) {
            TRectImp bande{zone.Left, zone.Top + g * l, zone.Right, std::min(zone.Top + (g + 1) * l, zone.Bottom)};
            // Bottom alignment counts the bands upwards, so the last line ends on zone.Bottom.
            if (AAlignVert == TAlignment::taRightJustify)
                bande = TRectImp{zone.Left, std::max(zone.Bottom - (m - g) * l, zone.Top), zone.Right,
                                 zone.Bottom - (m - g - 1) * l};
            EcrireTexte(ACanvas, bande, lignes[g], AAlignHoriz, TAlignment::taCenter, true, ATexteCoupure);
        }
        return true;
    }
    // The text could not be split, so it is written whole in one band, at the top or bottom of R.
    // Centred text keeps all of R, since EcrireTexte centres it vertically.
    TRectImp bande = R;
    if (AAlignVert == TAlignment::taLeftJustify)
        bande.Bottom = R.Top + l;
    else if (AAlignVert == TAlignment::taRightJustify)
        bande.Top = R.Bottom - l;
    EcrireTexte(ACanvas, bande, ATexte, AAlignHoriz, TAlignment::taCenter, true, ATexteCoupure);
    return false;
}

void TDessinImp::FixerPolice(Canvas& ACanvas, const QString& ANomPolice, TypePica AHauteur)
{
    ACanvas.SetNomPolice(ANomPolice);
    // Raises EAucunConvertisseurUnites when no report is current on this thread; the font name has
    // already been changed by then.
    ACanvas.SetHauteurPolice(ConvertisseurUnitesImp().PicasEnPixelsY(AHauteur));
}

void TDessinImp::DessinerImage(Canvas& ACanvas, const TRectImp& ARect, const QImage& AImage)
{
    ACanvas.Image(ARect.VersQRect(), AImage);
}

void TDessinImp::DessinerImageSurCanvas(Canvas& ACanvas, const TRectImp& ARect, const QImage& AImage,
                                        bool ANiveauDeGris, int32_t AColorFondImage)
{
    if (AImage.isNull())
        return;
    // The image is laid on an opaque background first, white if the colour is negative, so its
    // transparent parts take that colour before any grey conversion.
    QImage travail(AImage.size(), QImage::Format_RGB32);
    travail.fill(AColorFondImage < 0 ? QColor(Qt::white) : CouleurImp(AColorFondImage));
    {
        // The painter lives in its own block because it must have finished with travail before the
        // pixels are accessed directly.
        QPainter painter(&travail);
        painter.drawImage(0, 0, AImage);
    }
    if (ANiveauDeGris) {
        for (int y = 0; y < travail.height(); ++y) {
            // Format_RGB32 stores one QRgb per pixel, which this cast relies on; another format
            // for travail would break it.
            auto* ligne = reinterpret_cast<QRgb*>(travail.scanLine(y));
            for (int x = 0; x < travail.width(); ++x) {
                const int gris = Arrondir(0.3 * qRed(ligne[x]) + 0.59 * qGreen(ligne[x]) + 0.11 * qBlue(ligne[x]));
                ligne[x] = qRgb(gris, gris, gris);
            }
        }
    }
    ACanvas.Image(ARect.VersQRect(), travail);
}

TRectImp TDessinImp::GetRectangleLimiteImage(const TRectImp& ARect, const QImage& AImage, TAlignment AAlign)
{
    if (AImage.isNull() || AImage.width() == 0 || AImage.height() == 0)
        return ARect;
    // The smaller ratio keeps the proportions and makes both sides fit, enlarging small images
    // too. An image of 200 by 100 in a square of 300 gets 1.5, so 300 by 150, with 75 left above
    // and below.
    const double f = std::min(double(ARect.Hauteur()) / AImage.height(), double(ARect.Largeur()) / AImage.width());
    const int largeur = int(AImage.width() * f);
    const int hauteur = int(AImage.height() * f);
    TRectImp r = ARect;
    if (largeur < r.Largeur()) {
        const int ecart = r.Largeur() - largeur;
        if (AAlign == TAlignment::taLeftJustify)
            r.Right = r.Left + largeur;
        else if (AAlign == TAlignment::taRightJustify)
            r.Left = r.Right - largeur;
        else {
            // Half the gap is truncated on each side, so an odd gap leaves the rectangle one pixel
            // larger than the scaled image.
            r.Left += ecart / 2;
            r.Right -= ecart / 2;
        }
    }
    if (hauteur < r.Hauteur()) {
        const int ecart = r.Hauteur() - hauteur;
        r.Top += ecart / 2;
        r.Bottom -= ecart / 2;
    }
    return r;
}

void TTraceDebug::TraceZone(Canvas& ACanvas, const TRectImp& R, const QColor& AColor, const QString& ATexte)
{
    {
        // The inner block ends the dashed pen before the text is drawn, so TraceTexte starts from
        // the caller's state.
        const TEtatSauve sauve(ACanvas);
        ACanvas.Etat.Crayon = AColor;
        ACanvas.Etat.StyleCrayon = Qt::DashDotLine;
        ACanvas.Etat.LargeurCrayon = 1;
        TDessinImp::EncadrerRect(ACanvas, R, impTraitCadre);
    }
    if (!ATexte.isEmpty())
        TraceTexte(ACanvas, R, AColor, ATexte);
}

void TTraceDebug::TraceTexte(Canvas& ACanvas, const TRectImp& R, const QColor& AColor, const QString& ATexte)
{
    const TEtatSauve sauve(ACanvas);
    ACanvas.Etat.CouleurTexte = AColor;
    // Sixty picas is the starting size, from which the fitting below can only go down, to no less
    // than five: 500 and 42 pixels at 600 per inch. Both conversions need a current converter.
    ACanvas.SetHauteurPolice(ConvertisseurUnitesImp().PicasEnPixelsY(60));
    TDessinImp::EcrireTexteAjuste(ACanvas, R, ATexte, ConvertisseurUnitesImp().PicasEnPixelsY(5), TAlignment::taCenter,
                                  TAlignment::taCenter, true, QStringLiteral("."));
}

void TTraceDebug::TraceTrait(Canvas& ACanvas, int AX1, int AY1, int AX2, int AY2, const QColor& AColor,
                             const QString& ATexte, bool ATexteDessous)
{
    {
        const TEtatSauve sauve(ACanvas);
        ACanvas.Etat.Crayon = AColor;
        ACanvas.Etat.StyleCrayon = Qt::DashDotLine;
        ACanvas.Ligne(AX1, AY1, AX2, AY2);
    }
    if (ATexte.isEmpty())
        return;
    // Measured in the caller's font, before TraceTexte sets its own. The band's height then limits
    // the label, which stays near the size of the surrounding text.
    const int h = ACanvas.HauteurTexte(ATexte);
    const int y = std::max(AY1, AY2);
    // The band spans the line's horizontal extent, below its lower end or above its upper end. The
    // min and max let the line be given in either direction.
    const TRectImp bande =
        ATexteDessous ? TRectImp{std::min(AX1, AX2), y, std::max(AX1, AX2), y + h}
                      : TRectImp{std::min(AX1, AX2), std::min(AY1, AY2) - h, std::max(AX1, AX2), std::min(AY1, AY2)};
    TraceTexte(ACanvas, bande, AColor, ATexte);
}

} // namespace orv
