#pragma once
// What the lists draw on: a canvas with a font, a brush and a pen, that a screen paints through a
// painter and an export records without drawing (ExportCSV.h). Every painter of a list draws
// through the list's canvas, so that one pass of the painters serves the screen and the export.
// Text formats are the system's flags (DT_...), so that the painters keep their arithmetic.

#include "platform/rtl/Couleur.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace orv {

inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_WORDBREAK = 0x0010;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
inline constexpr uint32_t DT_NOPREFIX = 0x0800;

enum class TPenStyle : uint8_t { psSolid, psDot };

// The right and bottom of a rectangle as the system counted them: one past the last pixel.
inline int Droite(const QRect& ARect)
{
    return ARect.x() + ARect.width();
}
inline int Bas(const QRect& ARect)
{
    return ARect.y() + ARect.height();
}
inline QRect RectLTRB(int ALeft, int ATop, int ARight, int ABottom)
{
    return QRect(ALeft, ATop, ARight - ALeft, ABottom - ATop);
}

class TCanvas
{
public:
    virtual ~TCanvas() = default;

    QFont Font;
    TColor CouleurPolice{0};
    TColor CouleurPinceau{0xFFFFFF};
    TColor CouleurCrayon{0};
    int LargeurCrayon = 1;
    TPenStyle StyleCrayon = TPenStyle::psSolid;
    // Texts are drawn without filling their background.
    bool FondTransparent = false;

    // With the brush.
    virtual void FillRect(const QRect& ARect) = 0;
    // A line with the pen, from (AX1, AY1) up to, not including, (AX2, AY2).
    virtual void Ligne(int AX1, int AY1, int AX2, int AY2) = 0;
    virtual void TextOut(int AX, int AY, const QString& ATexte) = 0;
    // The text in the rectangle with the DT_ flags; with DT_CALCRECT the rectangle takes the
    // text's size and nothing is drawn.
    virtual void TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat) = 0;
    virtual void Draw(int AX, int AY, const QImage& AImage) = 0;
    virtual int LargeurTexte(const QString& ATexte) = 0;
    virtual int HauteurTexte(const QString& ATexte) = 0;
    // Whether a rectangle reaches the part being painted; everything does by default.
    virtual bool Intersecte(const QRect& ARect) const;
};

// The cell-text routines of every column painter. All draw with a transparent background and
// give the canvas its former mode back.
// AText in ARect with AFormat plus DT_NOPREFIX, and DT_SINGLELINE unless DT_WORDBREAK is asked;
// a centred text wider than the rectangle (its width + 1 below the text's + 4) is drawn in the
// rectangle narrowed by 3 pixels each side, and left-aligned unless it is word-broken.
void DessinerTexte(TCanvas& ACanvas, QRect ARect, const QString& AText, uint32_t AFormat);
// Fills ARect with the brush, then DessinerTexteMarge.
void RemplirEtDessinerTexte(TCanvas& ACanvas, const QRect& ARect, int AMargeX, int AMargeY, const QString& AText,
                            uint32_t AFormat);
// DessinerTexte in ARect narrowed by AMargeX on the left and right and AMargeY at the top.
void DessinerTexteMarge(TCanvas& ACanvas, const QRect& ARect, int AMargeX, int AMargeY, const QString& AText,
                        uint32_t AFormat);
// Fills ARect, then the text centred and word-broken in the middle of it; an inactive text is
// embossed (clBtnHighlight one pixel right and down, then clBtnShadow in place).
void DessinerTexteCentre(TCanvas& ACanvas, const QRect& ARect, const QString& AText, bool AActif);

} // namespace orv
