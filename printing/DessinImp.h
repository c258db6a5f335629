#pragma once
// The drawing toolbox of printing: stateless operations on a canvas (a page's display list or a
// painter) in device pixels. Rectangles are the system's: Right and Bottom lie one past the last
// pixel. A font height is its pixel size.

#include "platform/graphique/ListeAffichage.h"
#include "platform/rtl/Couleur.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QStringList>
#include <cstdint>

namespace orv {

struct TRectImp
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Largeur() const { return Right - Left; }
    int Hauteur() const { return Bottom - Top; }
    bool EstVide() const { return Right <= Left || Bottom <= Top; }
    bool Contient(const TRectImp& AAutre) const
    {
        return AAutre.Left >= Left && AAutre.Top >= Top && AAutre.Right <= Right && AAutre.Bottom <= Bottom;
    }
    QRect VersQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRectImp&) const = default;
};

// TypeTraitsCellule: bits 1 top, 2 bottom, 4 left, 8 right, 16 whole frame.
using TypeTraitsCellule = uint8_t;
inline constexpr TypeTraitsCellule impTraitHaut = 1;
inline constexpr TypeTraitsCellule impTraitBas = 2;
inline constexpr TypeTraitsCellule impTraitGauche = 4;
inline constexpr TypeTraitsCellule impTraitDroite = 8;
inline constexpr TypeTraitsCellule impTraitCadre = 16;

using TypePica = int;

// A colour as 0x00BBGGRR to a painter's colour.
QColor CouleurImp(int32_t ABgr);

class TDessinImp
{
public:
    TDessinImp() = delete;

    static void EncadrerRect(Canvas& ACanvas, const TRectImp& ARect, TypeTraitsCellule ATraits);
    static void PeindreRect(Canvas& ACanvas, const TRectImp& ARect, int32_t AColor);
    static void PeindreRect(Canvas& ACanvas, TRectImp ARect, int32_t AColor, int AEpaisseurBord);
    static void TracerTrait(Canvas& ACanvas, int X1, int Y1, int X2, int Y2);
    static void TracerTraitDeCouleur(Canvas& ACanvas, int X1, int Y1, int X2, int Y2, int32_t ACouleurTrait,
                                     Qt::PenStyle AStyleTrait);
    // AColorBrush < 0 (clNone) leaves the ellipse hollow.
    static void DessinerEllipseSurCanvas(Canvas& ACanvas, int Xc, int Yc, int a, int b, Qt::PenStyle AStylePen,
                                         int32_t AColorPen, int32_t AColorBrush);
    static void DessinerCercleSurCanvas(Canvas& ACanvas, int Xc, int Yc, int r, Qt::PenStyle AStylePen,
                                        int32_t AColorPen, int32_t AColorBrush);
    // A spacing below 1 is taken as 1: otherwise the strokes would never advance.
    static void TracerHachureRect(Canvas& ACanvas, const TRectImp& ARect, int AEspacement, int32_t ACouleur,
                                  int AEpaisseurPen, int APosXDepart);
    static void EncadrerParallelogramme(Canvas& ACanvas, const TRectImp& ARect, double AAngle, double ACoeffHauteur,
                                        int32_t AColor);
    static int32_t CouleurTexteSurFond(int32_t ACouleurFond);
    static int32_t GetCouleurPalette(int AIndicePalette);
    static TRectImp ReduireRect(TRectImp ARect, double ATauxReduction);
    static TRectImp ReductionCarre(TRectImp ARect, double ARapportCarreRect);

    static QString TronquerTexte(const Canvas& ACanvas, int ALargeur, const QString& ATexte,
                                 const QString& ATexteCoupure);
    static void EcrireTexte(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, TAlignment AAlignHoriz,
                            TAlignment AAlignVert, bool ACouperSiDepasse, const QString& ATexteCoupure);
    static void EcrireTexteAjuste(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, int ATailleMin,
                                  TAlignment AAlignHoriz, TAlignment AAlignVert, bool ACouperSiDepasse,
                                  const QString& ATexteCoupure);
    static void EcrireTexteVertical(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte,
                                    TAlignment AAlignHoriz, TAlignment AAlignVert, bool ACouperTexte,
                                    const QString& ATexteCoupure);
    // Fitted to the rectangle turned by a quarter turn (same left and bottom edges).
    static void EcrireTexteVerticalAjuste(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, int ATailleMin,
                                          TAlignment AAlignHoriz, TAlignment AAlignVert, bool ACouperSiDepasse,
                                          const QString& ATexteCoupure);
    // AAngle in degrees, counter-clockwise; the text starts near the bottom edge.
    static void EcrireTexteAvecAngle(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, double AAngle,
                                     TAlignment AAlignHoriz);
    static void EcrireTextesDroiteEtGaucheAjustes(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexteDroite,
                                                  const QString& ATexteGauche, int ATailleMin, TAlignment AAlignVert);
    static bool EcrireTexteMultiligne(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte,
                                      TAlignment AAlignHoriz, TAlignment AAlignVert, int AMargeVertical,
                                      const QString& ASeparateur, const QString& ATexteCoupure);
    static int CalculerTaillePolice(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte,
                                    bool AEstTexteVertical = false);
    // A copy of the model's pen, brush and font writing at AAngle tenths of a degree.
    static TEtatCanvas CreerPoliceInclinee(const TEtatCanvas& AModele, int AAngle);
    // The text turned by AAngle degrees from the rectangle's bottom-left corner; with
    // AEffacerRectangle the rectangle is first filled with the brush and the text raised by its
    // height. The canvas's state is as it was afterwards.
    static void EcrireTexteIncline(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte, double AAngle,
                                   bool AEffacerRectangle);
    // The font height (negative) at which the text turned by AAngle degrees is no taller than
    // the rectangle; 0 for an empty rectangle. The canvas's font is left as it was.
    static int CalculerTaillePoliceAvecAngle(Canvas& ACanvas, const TRectImp& ARect, const QString& ATexte,
                                             double AAngle);
    static int CalculerTaillePoliceMultiLigne(Canvas& ACanvas, int ALargeur, const QStringList& AStrs);
    // ASeparateur: the separator characters.
    static bool DecomposerTexte(const Canvas& ACanvas, const QString& AChaineADecouper, int ALargeurMax,
                                const QString& ASeparateur, QStringList& ATableauChaine);
    static bool DecomposerTexteAvecRetourChariot(const Canvas& ACanvas, const QString& AChaineADecouper,
                                                 int ALargeurMax, const QString& ASeparateur,
                                                 QStringList& ATableauChaine);
    // Needs the current converter (ConvertisseurUnitesImp).
    static void FixerPolice(Canvas& ACanvas, const QString& ANomPolice, TypePica AHauteur);

    static void DessinerImage(Canvas& ACanvas, const TRectImp& ARect, const QImage& AImage);
    // AColorFondImage < 0: white background under transparent pixels.
    static void DessinerImageSurCanvas(Canvas& ACanvas, const TRectImp& ARect, const QImage& AImage, bool ANiveauDeGris,
                                       int32_t AColorFondImage = 0xFFFFFF);
    static TRectImp GetRectangleLimiteImage(const TRectImp& ARect, const QImage& AImage, TAlignment AAlign);
};

// The outlines a report draws in debug mode: dash-dot lines in a colour, with an optional label;
// the canvas's pen and font are as they were afterwards.
class TTraceDebug
{
public:
    static void TraceZone(Canvas& ACanvas, const TRectImp& ARect, const QColor& AColor,
                          const QString& ATexte = QString());
    // The text at 60 points at most (5 at least), fitted and centred, cut with ".".
    static void TraceTexte(Canvas& ACanvas, const TRectImp& ARect, const QColor& AColor, const QString& ATexte);
    // The line, with the text in a band of its height just below it or just above.
    static void TraceTrait(Canvas& ACanvas, int AX1, int AY1, int AX2, int AY2, const QColor& AColor,
                           const QString& ATexte, bool ATexteDessous);
};

} // namespace orv
