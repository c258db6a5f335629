/*
 * Offers one set of drawing calls with two outcomes: TListeAffichage records them as primitives to
 * be replayed later, and TCanvasDirect paints them at once. Both end in DessinerAvecEtatPose, so a
 * recorded drawing and a direct one follow the same rules. A recorded primitive holds indices into
 * the list's states and images, which is why these are appended to and are emptied along with the
 * primitives. Rejouer sets the painter's state when the index changes, and Ajouter shifts the
 * indices when it merges another list.
 */
#include "platform/graphique/ListeAffichage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace orv {

namespace {

QPen CrayonDe(const TEtatCanvas& AEtat)
{
    if (AEtat.StyleCrayon == Qt::NoPen)
        return QPen(Qt::NoPen);
    QPen crayon(AEtat.Crayon);
    crayon.setWidth(AEtat.LargeurCrayon);
    crayon.setStyle(AEtat.StyleCrayon);
    // Square ends so that a one-pixel line covers whole pixels on a raster device.
    crayon.setCapStyle(Qt::SquareCap);
    crayon.setJoinStyle(Qt::MiterJoin);
    return crayon;
}

QBrush PinceauDe(const TEtatCanvas& AEtat)
{
    if (AEtat.PinceauVide)
        return QBrush(Qt::NoBrush);
    return QBrush(AEtat.Pinceau);
}

// The text colour is not set here: the text case sets it as the pen for its own drawing.
void Appliquer(QPainter& APainter, const TEtatCanvas& AEtat)
{
    APainter.setPen(CrayonDe(AEtat));
    APainter.setBrush(PinceauDe(AEtat));
    APainter.setFont(AEtat.Police);
}

void DessinerAvecEtatPose(QPainter& APainter, const TEtatCanvas& AEtat, const TPrimitive& APrimitive,
                          const QImage* AImage)
{
    switch (APrimitive.Type) {
    case TypePrimitive::Ligne: APainter.drawLine(APrimitive.Points[0], APrimitive.Points[1]); break;
    case TypePrimitive::Remplir:
        // fillRect ignores the pen, so a fill has no outline, and with an empty brush nothing is
        // drawn.
        if (!AEtat.PinceauVide)
            APainter.fillRect(APrimitive.Rect(), AEtat.Pinceau);
        break;
    case TypePrimitive::Polygone: APainter.drawPolygon(APrimitive.Points); break;
    case TypePrimitive::Ellipse: APainter.drawEllipse(APrimitive.Rect()); break;
    case TypePrimitive::Texte: {
        // drawText expects the baseline, while the recorded point is the top of the text, so the
        // ascent is added.
        const qreal ascent = QFontMetricsF(AEtat.Police).ascent();
        // Rejouer may draw the next primitive without setting the state again, so the pen has to
        // be put back afterwards.
        const QPen crayon = APainter.pen();
        APainter.setPen(AEtat.CouleurTexte);
        if (AEtat.Inclinaison == 0) {
            APainter.drawText(QPointF(APrimitive.Points[0].x(), APrimitive.Points[0].y() + ascent), APrimitive.Texte);
        } else {
            APainter.save();
            APainter.translate(APrimitive.Points[0]);
            // Tenths of a degree, counter-clockwise, where Qt turns clockwise: 900 becomes -90 and
            // the text runs upwards. The origin was moved first so that the text turns about its
            // own point.
            APainter.rotate(-AEtat.Inclinaison / 10.0);
            APainter.drawText(QPointF(0, ascent), APrimitive.Texte);
            APainter.restore();
        }
        APainter.setPen(crayon);
        break;
    }
    case TypePrimitive::Image:
        if (AImage != nullptr)
            APainter.drawImage(APrimitive.Rect(), *AImage);
        break;
    }
}

QPolygon RectEnPoints(const QRect& ARect)
{
    // The second point is the size, not a corner: a 30 by 40 rectangle at (10, 20) gives (10, 20)
    // and (30, 40). Ajouter relies on this.
    return QPolygon({ARect.topLeft(), QPoint(ARect.width(), ARect.height())});
}

} // namespace

Canvas::Canvas()
{
    Etat.Police.setFamily(QStringLiteral("Arial"));
    Etat.Police.setPixelSize(13);
}

// The sign is dropped: -13 and 13 give the same font, and 0 gives 1 pixel.
void Canvas::SetHauteurPolice(int APixels)
{
    // Qt refuses a pixel size below 1; the system drew such a font at its smallest.
    Etat.Police.setPixelSize(std::max(std::abs(APixels), 1));
}

int Canvas::HauteurPolice() const
{
    return Etat.Police.pixelSize();
}

void Canvas::SetNomPolice(const QString& ANom)
{
    Etat.Police.setFamily(ANom);
}

QSize Canvas::Mesurer(const QString& ATexte) const
{
    const QFontMetricsF mesures(Etat.Police);
    const qreal largeur = ATexte.isEmpty() ? 0 : mesures.horizontalAdvance(ATexte);
    // Rounded up so that the text fits; the small margin keeps 42.0000001 at 42 instead of 43. An
    // empty text has no width but keeps the line's height.
    return QSize(int(std::ceil(largeur - 1e-6)), int(std::ceil(mesures.height() - 1e-6)));
}

void DessinerPrimitive(QPainter& APainter, const TEtatCanvas& AEtat, const TPrimitive& APrimitive, const QImage* AImage)
{
    // The pen, brush and font stay set on the painter after the call.
    Appliquer(APainter, AEtat);
    DessinerAvecEtatPose(APainter, AEtat, APrimitive, AImage);
}

int TListeAffichage::EtatCourant()
{
    // States change far less often than primitives: one entry per change, compared field by
    // field with the last one.
    if (!FEtats.empty()) {
        const TEtatCanvas& dernier = FEtats.back();
        if (dernier.Crayon == Etat.Crayon && dernier.LargeurCrayon == Etat.LargeurCrayon &&
            dernier.StyleCrayon == Etat.StyleCrayon && dernier.Pinceau == Etat.Pinceau &&
            dernier.PinceauVide == Etat.PinceauVide && dernier.CouleurTexte == Etat.CouleurTexte &&
            dernier.Inclinaison == Etat.Inclinaison && dernier.Police == Etat.Police)
            return int(FEtats.size()) - 1;
    }
    // States A, B, A give three entries, since only the last is compared. Appending leaves the
    // indices held by earlier primitives right.
    FEtats.push_back(Etat);
    return int(FEtats.size()) - 1;
}

void TListeAffichage::Enregistrer(TypePrimitive AType, QPolygon APoints, const QString& ATexte, int AImage)
{
    TPrimitive primitive;
    primitive.Type = AType;
    primitive.Points = std::move(APoints);
    primitive.Texte = ATexte;
    // The state is fixed at this moment; later changes to Etat do not touch what is already
    // recorded.
    primitive.Etat = EtatCourant();
    primitive.Image = AImage;
    FPrimitives.push_back(std::move(primitive));
}

void TListeAffichage::Ligne(int AX1, int AY1, int AX2, int AY2)
{
    Enregistrer(TypePrimitive::Ligne, QPolygon({QPoint(AX1, AY1), QPoint(AX2, AY2)}));
}

void TListeAffichage::Remplir(const QRect& ARect)
{
    Enregistrer(TypePrimitive::Remplir, RectEnPoints(ARect));
}

void TListeAffichage::Polygone(const QPolygon& APoints)
{
    Enregistrer(TypePrimitive::Polygone, APoints);
}

void TListeAffichage::Ellipse(const QRect& ARect)
{
    Enregistrer(TypePrimitive::Ellipse, RectEnPoints(ARect));
}

void TListeAffichage::Texte(int AX, int AY, const QString& ATexte)
{
    Enregistrer(TypePrimitive::Texte, QPolygon({QPoint(AX, AY)}), ATexte);
}

void TListeAffichage::Image(const QRect& ARect, const QImage& AImage)
{
    // Stored first, so that its index is the size less one. The same image drawn twice takes two
    // entries.
    FImages.push_back(AImage);
    Enregistrer(TypePrimitive::Image, RectEnPoints(ARect), QString(), int(FImages.size()) - 1);
}

void TListeAffichage::Vider()
{
    // The three go together, as the primitives index the other two; the current Etat is kept for
    // what is drawn next.
    FPrimitives.clear();
    FEtats.clear();
    FImages.clear();
}

void TListeAffichage::Rejouer(QPainter& APainter, const QTransform& ATransform) const
{
    APainter.save();
    // The true argument combines the transform with the painter's own instead of replacing it.
    APainter.setTransform(ATransform, true);
    // No entry has index -1, so the first primitive sets its state.
    int etatPose = -1;
    for (const TPrimitive& primitive : FPrimitives) {
        const TEtatCanvas& etat = FEtats[size_t(primitive.Etat)];
        if (primitive.Etat != etatPose) {
            Appliquer(APainter, etat);
            etatPose = primitive.Etat;
        }
        DessinerAvecEtatPose(APainter, etat, primitive,
                             primitive.Image >= 0 ? &FImages[size_t(primitive.Image)] : nullptr);
    }
    APainter.restore();
}

void TListeAffichage::Ajouter(const TListeAffichage& AAutre, int ADx, int ADy)
{
    // The sizes are taken before the insertions: with 3 states here, the other list's state 1
    // becomes 4.
    const int decalageEtats = int(FEtats.size());
    const int decalageImages = int(FImages.size());
    FEtats.insert(FEtats.end(), AAutre.FEtats.begin(), AAutre.FEtats.end());
    FImages.insert(FImages.end(), AAutre.FImages.begin(), AAutre.FImages.end());
    for (TPrimitive primitive : AAutre.FPrimitives) {
        const bool rect = primitive.Type == TypePrimitive::Remplir || primitive.Type == TypePrimitive::Ellipse ||
                          primitive.Type == TypePrimitive::Image;
        // Moving both points would alter the size: (10, 20) and (30, 40) shifted by 5 would become
        // a 35 by 45 rectangle.
        if (rect)
            primitive.Points[0] += QPoint(ADx, ADy);
        else
            primitive.Points.translate(ADx, ADy);
        primitive.Etat += decalageEtats;
        // An index of -1 means no image and must stay so.
        if (primitive.Image >= 0)
            primitive.Image += decalageImages;
        FPrimitives.push_back(std::move(primitive));
    }
}

void TCanvasDirect::Ligne(int AX1, int AY1, int AX2, int AY2)
{
    // The state and image indices are not used on this path: Etat and the image pointer are passed
    // directly.
    TPrimitive p{TypePrimitive::Ligne, QPolygon({QPoint(AX1, AY1), QPoint(AX2, AY2)}), {}, 0, -1};
    DessinerPrimitive(FPainter, Etat, p, nullptr);
}

void TCanvasDirect::Remplir(const QRect& ARect)
{
    DessinerPrimitive(FPainter, Etat, TPrimitive{TypePrimitive::Remplir, RectEnPoints(ARect), {}, 0, -1}, nullptr);
}

void TCanvasDirect::Polygone(const QPolygon& APoints)
{
    DessinerPrimitive(FPainter, Etat, TPrimitive{TypePrimitive::Polygone, APoints, {}, 0, -1}, nullptr);
}

void TCanvasDirect::Ellipse(const QRect& ARect)
{
    DessinerPrimitive(FPainter, Etat, TPrimitive{TypePrimitive::Ellipse, RectEnPoints(ARect), {}, 0, -1}, nullptr);
}

void TCanvasDirect::Texte(int AX, int AY, const QString& ATexte)
{
    DessinerPrimitive(FPainter, Etat, TPrimitive{TypePrimitive::Texte, QPolygon({QPoint(AX, AY)}), ATexte, 0, -1},
                      nullptr);
}

void TCanvasDirect::Image(const QRect& ARect, const QImage& AImage)
{
    // The image is painted during the call, so no copy of it is kept.
    DessinerPrimitive(FPainter, Etat, TPrimitive{TypePrimitive::Image, RectEnPoints(ARect), {}, 0, 0}, &AImage);
}

} // namespace orv
