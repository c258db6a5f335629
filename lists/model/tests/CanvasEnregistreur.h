/*
 * Drawing calls append traces to one list in call order, copying the colour and flags the canvas
 * holds at that moment. Tests read the list back filtered by kind, or ask which fill colour ends
 * up at a point. The list grows across paints, so a fresh canvas keeps one paint apart from the
 * next.
 */
#pragma once
// A canvas that records what is drawn on it, for the lists' tests without a display; texts are
// measured at 6 pixels a character.

#include "lists/model/Canvas.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QRegion>
#include <vector>

namespace orv {

struct TypeTraceDessin
{
    enum Genre { tdRemplissage, tdLigne, tdTexte, tdImage } Quoi;
    QRect Rect;
    // The brush colour for a fill, the pen's for a line, the font's for a text; an image leaves it
    // at its default.
    TColor Couleur;
    QString Texte;
    uint32_t Format = 0;
    bool FondTransparent = false;
    bool Gras = false;
};

class TCanvasEnregistreur : public TCanvas
{
public:
    std::vector<TypeTraceDessin> Traces;
    QRegion Zone;

    void FillRect(const QRect& ARect) override
    {
        Traces.push_back({TypeTraceDessin::tdRemplissage, ARect, CouleurPinceau, {}, 0, FondTransparent, Font.bold()});
    }
    void Ligne(int AX1, int AY1, int AX2, int AY2) override
    {
        // QRect counts both corner points, so a line from (0, 5) to (40, 5) is kept as 41 wide and
        // 1 high.
        Traces.push_back({TypeTraceDessin::tdLigne,
                          QRect(QPoint(AX1, AY1), QPoint(AX2, AY2)),
                          CouleurCrayon,
                          {},
                          0,
                          FondTransparent,
                          false});
    }
    void TextOut(int AX, int AY, const QString& ATexte) override
    {
        Traces.push_back(
            {TypeTraceDessin::tdTexte, QRect(AX, AY, 0, 0), CouleurPolice, ATexte, 0, FondTransparent, Font.bold()});
    }
    void TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat) override
    {
        // A measuring call resizes the rectangle and leaves no trace: "Nom" gives 18 by 13, the
        // left and top edges unmoved.
        if ((AFormat & DT_CALCRECT) != 0) {
            ARect.setWidth(LargeurTexte(ATexte));
            ARect.setHeight(13);
            return;
        }
        Traces.push_back(
            {TypeTraceDessin::tdTexte, ARect, CouleurPolice, ATexte, AFormat, FondTransparent, Font.bold()});
    }
    void Draw(int AX, int AY, const QImage& AImage) override
    {
        Traces.push_back({TypeTraceDessin::tdImage, QRect(QPoint(AX, AY), AImage.size()), {}, {}, 0, false, false});
    }
    int LargeurTexte(const QString& ATexte) override { return int(ATexte.size()) * 6; }
    int HauteurTexte(const QString&) override { return 13; }
    // An empty zone means no clipping, so by default any rectangle counts as needing to be drawn.
    bool Intersecte(const QRect& ARect) const override { return Zone.isEmpty() || Zone.intersects(ARect); }

    std::vector<TypeTraceDessin> De(TypeTraceDessin::Genre AGenre) const
    {
        std::vector<TypeTraceDessin> r;
        for (const auto& t : Traces)
            if (t.Quoi == AGenre)
                r.push_back(t);
        return r;
    }
    // The colour of the last fill that covers the point.
    TColor CouleurEn(int AX, int AY) const
    {
        // Returned as it is when no fill covers the point.
        TColor couleur{-1};
        for (const auto& t : Traces)
            if (t.Quoi == TypeTraceDessin::tdRemplissage && t.Rect.contains(AX, AY))
                couleur = t.Couleur;
        return couleur;
    }
};

} // namespace orv
