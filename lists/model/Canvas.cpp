/*
 * Draws cell text on an abstract canvas: it settles the format flags and the rectangle, and leaves
 * the drawing to the canvas's virtual methods. Ordinary text runs through a chain of fill,
 * margins, then overflow check and TextRect, which callers may enter at any step. Centred blocks
 * take a separate path that measures the wrapped text before placing it. Both paths hold a scope
 * object while drawing text, which restores the background mode on exit but not the font colour.
 */
#include "lists/model/Canvas.h"

#include "platform/graphique/CouleursSysteme.h"

namespace orv {

bool TCanvas::Intersecte(const QRect&) const
{
    return true;
}

namespace {

// The background mode is the canvas's: it is given back whatever the drawing did.
class TPorteeFondTransparent
{
public:
    explicit TPorteeFondTransparent(TCanvas& ACanvas) : FCanvas(ACanvas), FAvant(ACanvas.FondTransparent)
    {
        ACanvas.FondTransparent = true;
    }
    ~TPorteeFondTransparent() { FCanvas.FondTransparent = FAvant; }
    TPorteeFondTransparent(const TPorteeFondTransparent&) = delete;
    TPorteeFondTransparent& operator=(const TPorteeFondTransparent&) = delete;

private:
    TCanvas& FCanvas;
    bool FAvant;
};

} // namespace

void DessinerTexte(TCanvas& ACanvas, QRect ARect, const QString& AText, uint32_t AFormat)
{
    uint32_t format = AFormat | DT_NOPREFIX;
    if ((format & DT_WORDBREAK) == 0)
        format |= DT_SINGLELINE;
    // With a width of 50, a text of 47 stays centred (51 < 51 is false); one of 48 gets 44 pixels
    // and, on a single line, starts at the left so its beginning shows.
    if ((format & DT_CENTER) != 0 && ARect.width() + 1 < ACanvas.LargeurTexte(AText) + 4) {
        ARect.adjust(3, 0, -3, 0);
        if ((format & DT_WORDBREAK) == 0)
            format &= ~DT_CENTER;
    }
    TPorteeFondTransparent portee(ACanvas);
    ACanvas.TextRect(ARect, AText, format);
}

void DessinerTexteMarge(TCanvas& ACanvas, const QRect& ARect, int AMargeX, int AMargeY, const QString& AText,
                        uint32_t AFormat)
{
    DessinerTexte(ACanvas, RectLTRB(ARect.x() + AMargeX, ARect.y() + AMargeY, Droite(ARect) - AMargeX, Bas(ARect)),
                  AText, AFormat);
}

void RemplirEtDessinerTexte(TCanvas& ACanvas, const QRect& ARect, int AMargeX, int AMargeY, const QString& AText,
                            uint32_t AFormat)
{
    ACanvas.FillRect(ARect);
    DessinerTexteMarge(ACanvas, ARect, AMargeX, AMargeY, AText, AFormat);
}

void DessinerTexteCentre(TCanvas& ACanvas, const QRect& ARect, const QString& AText, bool AActif)
{
    ACanvas.FillRect(ARect);
    // Tested after the fill, so an empty text still clears the cell.
    if (AText.isEmpty())
        return;
    QRect bloc(0, 0, ARect.width(), 0);
    ACanvas.TextRect(bloc, AText, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    const int a = AActif ? 1 : 0;
    const int dx = ARect.width() - bloc.width() - 4;
    const int dy = ARect.height() - bloc.height();
    QRect rect = ARect;
    // For a width of 100 and a block of 60, dx is 36: each side loses 18, or 17 when active. At
    // least the block's width plus 4 remains, so the lines wrap as measured.
    if (dx > 0)
        rect.adjust((dx - a) / 2, 0, -((dx - a) / 2), 0);
    if (dy > 0)
        rect.adjust(0, (dy - a) / 2, 0, -((dy - a) / 2));
    TPorteeFondTransparent portee(ACanvas);
    const uint32_t format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    if (AActif) {
        ACanvas.TextRect(rect, AText, format);
        return;
    }
    // The highlight goes first so that the shadow text covers it where they overlap.
    QRect decale = rect.translated(1, 1);
    ACanvas.CouleurPolice = clBtnHighlight;
    ACanvas.TextRect(decale, AText, format);
    ACanvas.CouleurPolice = clBtnShadow;
    ACanvas.TextRect(rect, AText, format);
    // The font colour stays the shadow's, as it always has after an embossed text.
}

} // namespace orv
