#pragma once
// A page as a list of drawing primitives in device pixels, recorded against a reference device
// and replayed on any painter (a PDF writer, a printer, an image) with an offset, a scale and a
// rotation. Fonts are set by pixel size: a point-size font measures differently on each device,
// so a text laid out against the reference device would not fit once replayed elsewhere.
//
// Canvas is what the print engine draws on: the same operations over the display list and
// straight over a painter, so that the engine and its benchmark baseline share one drawing path.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace orv {

// The pen, brush and font of a canvas. A colour of alpha 0 draws nothing (a clear brush).
struct TEtatCanvas
{
    QColor Crayon{Qt::black};
    int LargeurCrayon = 1;
    Qt::PenStyle StyleCrayon = Qt::SolidLine;
    QColor Pinceau{Qt::white};
    bool PinceauVide = false;
    QColor CouleurTexte{Qt::black};
    // Family, pixel size (always set: see above), weight, italic, underline.
    QFont Police;
    // Tenths of a degree, counter-clockwise: 900 writes upwards.
    int Inclinaison = 0;
};

class Canvas
{
public:
    Canvas();
    virtual ~Canvas() = default;

    TEtatCanvas Etat;

    // The font's height in pixels; negative values are taken as their magnitude (the system's
    // convention for a character height).
    void SetHauteurPolice(int APixels);
    int HauteurPolice() const;
    void SetNomPolice(const QString& ANom);

    // A line from (AX1, AY1) to (AX2, AY2) with the pen.
    virtual void Ligne(int AX1, int AY1, int AX2, int AY2) = 0;
    // Filled with the brush, no outline.
    virtual void Remplir(const QRect& ARect) = 0;
    // Filled with the brush (unless clear) and outlined with the pen.
    virtual void Polygone(const QPolygon& APoints) = 0;
    virtual void Ellipse(const QRect& ARect) = 0;
    // The text cell's top-left corner at (AX, AY) before the rotation of Etat.Inclinaison.
    virtual void Texte(int AX, int AY, const QString& ATexte) = 0;
    virtual void Image(const QRect& ARect, const QImage& AImage) = 0;

    // Measured with the current font on the reference metrics; integer extent as the system gave.
    QSize Mesurer(const QString& ATexte) const;
    int LargeurTexte(const QString& ATexte) const { return Mesurer(ATexte).width(); }
    int HauteurTexte(const QString& ATexte) const { return Mesurer(ATexte).height(); }
};

enum class TypePrimitive : uint8_t { Ligne, Remplir, Polygone, Ellipse, Texte, Image };

struct TPrimitive
{
    TypePrimitive Type = TypePrimitive::Ligne;
    // Ligne: the two points; Remplir, Ellipse, Image: the rectangle as x, y, w, h in Points[0..1]
    // (top-left and size); Polygone: its points; Texte: the origin.
    QPolygon Points;
    QString Texte;
    int Etat = 0; // index into the list's states
    int Image = -1;
    QRect Rect() const { return QRect(Points[0], QSize(Points[1].x(), Points[1].y())); }
};

class TListeAffichage final : public Canvas
{
public:
    void Ligne(int AX1, int AY1, int AX2, int AY2) override;
    void Remplir(const QRect& ARect) override;
    void Polygone(const QPolygon& APoints) override;
    void Ellipse(const QRect& ARect) override;
    void Texte(int AX, int AY, const QString& ATexte) override;
    void Image(const QRect& ARect, const QImage& AImage) override;

    const std::vector<TPrimitive>& Primitives() const { return FPrimitives; }
    const TEtatCanvas& EtatDe(const TPrimitive& APrimitive) const { return FEtats[size_t(APrimitive.Etat)]; }
    void Vider();
    bool EstVide() const { return FPrimitives.empty(); }

    // Draws every primitive through the painter's current transform composed with ATransform
    // (offset, scale, rotation from device pixels to the painter's coordinates).
    void Rejouer(QPainter& APainter, const QTransform& ATransform = QTransform()) const;
    // Appends another list's primitives moved by (ADx, ADy): a page copied on a sheet.
    void Ajouter(const TListeAffichage& AAutre, int ADx, int ADy);

private:
    int EtatCourant();
    void Enregistrer(TypePrimitive AType, QPolygon APoints, const QString& ATexte = QString(), int AImage = -1);

    std::vector<TPrimitive> FPrimitives;
    std::vector<TEtatCanvas> FEtats;
    std::vector<QImage> FImages;
};

// Draws straight on a painter whose units are device pixels.
class TCanvasDirect final : public Canvas
{
public:
    explicit TCanvasDirect(QPainter& APainter) : FPainter(APainter) {}
    void Ligne(int AX1, int AY1, int AX2, int AY2) override;
    void Remplir(const QRect& ARect) override;
    void Polygone(const QPolygon& APoints) override;
    void Ellipse(const QRect& ARect) override;
    void Texte(int AX, int AY, const QString& ATexte) override;
    void Image(const QRect& ARect, const QImage& AImage) override;

private:
    QPainter& FPainter;
};

// The one drawing of each primitive, shared by the replay and the direct canvas.
void DessinerPrimitive(QPainter& APainter, const TEtatCanvas& AEtat, const TPrimitive& APrimitive,
                       const QImage* AImage);

} // namespace orv
