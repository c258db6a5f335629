#include "lists/widgets/CanvasPainter.h"

#include <algorithm>

#include "platform/graphique/CouleursSysteme.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace orv {

TCanvasPainter::TCanvasPainter(QPainter& APainter, const QRegion& AZone) : FPainter(APainter), FZone(AZone)
{
    Font = APainter.font();
}

void TCanvasPainter::AppliquerPolice()
{
    if (FPainter.font() != Font)
        FPainter.setFont(Font);
    FPainter.setPen(VersQColor(CouleurPolice));
    FPainter.setBackgroundMode(FondTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
    FPainter.setBackground(VersQColor(CouleurPinceau));
}

void TCanvasPainter::FillRect(const QRect& ARect)
{
    if (!ARect.isEmpty())
        FPainter.fillRect(ARect, VersQColor(CouleurPinceau));
}

void TCanvasPainter::Ligne(int AX1, int AY1, int AX2, int AY2)
{
    QPen crayon(VersQColor(CouleurCrayon));
    crayon.setWidth(LargeurCrayon);
    crayon.setStyle(StyleCrayon == TPenStyle::psDot ? Qt::DotLine : Qt::SolidLine);
    crayon.setCapStyle(Qt::FlatCap);
    FPainter.setPen(crayon);
    // The end point is not drawn, as a line to it never was. The flat cap leaves out the far
    // pixel of a straight line in whichever way it is drawn, so the line is drawn from its low
    // end, and a line drawn backwards has its start kept and its end left out. Shortening it
    // further left the pixel where a grid's last lines meet unpainted, and the list's client is
    // opaque: that pixel showed whatever the buffer held before.
    if (AY1 == AY2 && AX2 != AX1) {
        if (AX2 > AX1)
            FPainter.drawLine(AX1, AY1, AX2, AY2);
        else
            FPainter.drawLine(AX2 + 1, AY1, AX1 + 1, AY2);
    } else if (AX1 == AX2 && AY2 != AY1) {
        if (AY2 > AY1)
            FPainter.drawLine(AX1, AY1, AX2, AY2);
        else
            FPainter.drawLine(AX1, AY2 + 1, AX2, AY1 + 1);
    } else if (AX1 != AX2 || AY1 != AY2)
        FPainter.drawLine(AX1, AY1, AX2, AY2);
}

void TCanvasPainter::TextOut(int AX, int AY, const QString& ATexte)
{
    AppliquerPolice();
    const QFontMetrics mesures(Font);
    FPainter.drawText(AX, AY + mesures.ascent(), ATexte);
}

int TCanvasPainter::FlagsQt(uint32_t AFormat)
{
    int flags = 0;
    if ((AFormat & DT_CENTER) != 0)
        flags |= Qt::AlignHCenter;
    else if ((AFormat & DT_RIGHT) != 0)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if ((AFormat & DT_VCENTER) != 0 && (AFormat & DT_SINGLELINE) != 0)
        flags |= Qt::AlignVCenter;
    else if ((AFormat & DT_BOTTOM) != 0 && (AFormat & DT_SINGLELINE) != 0)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if ((AFormat & DT_WORDBREAK) != 0)
        flags |= Qt::TextWordWrap;
    if ((AFormat & DT_SINGLELINE) != 0)
        flags |= Qt::TextSingleLine;
    // DT_NOPREFIX: Qt draws "&" as it is unless asked to show mnemonics.
    return flags;
}

void TCanvasPainter::TextRect(QRect& ARect, const QString& ATexte, uint32_t AFormat)
{
    if ((AFormat & DT_CALCRECT) != 0) {
        const QFontMetrics mesures(Font);
        const int largeur = (AFormat & DT_WORDBREAK) != 0 && ARect.width() > 0 ? ARect.width() : 100000;
        const QRect bloc = mesures.boundingRect(QRect(0, 0, largeur, 100000), FlagsQt(AFormat), ATexte);
        ARect.setWidth(bloc.width());
        ARect.setHeight(bloc.height());
        return;
    }
    AppliquerPolice();
    FPainter.save();
    FPainter.setClipRect(ARect, Qt::IntersectClip);
    if (!FondTransparent)
        FPainter.fillRect(ARect, VersQColor(CouleurPinceau));
    // One line wider than its place ends with "…" rather than being cut in a letter: a name cut
    // short must not read as a whole one.
    const bool uneLigne = (AFormat & DT_SINGLELINE) != 0 && (AFormat & DT_WORDBREAK) == 0;
    const QString texte =
        uneLigne ? FPainter.fontMetrics().elidedText(ATexte, Qt::ElideRight, std::max(ARect.width(), 0)) : ATexte;
    FPainter.drawText(ARect, FlagsQt(AFormat), texte);
    FPainter.restore();
}

void TCanvasPainter::Draw(int AX, int AY, const QImage& AImage)
{
    // The program's pictures are drawn on fuchsia, which stands for transparency, as bitmaps
    // drawn in a cell always were.
    if (!AImage.hasAlphaChannel() && !AImage.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(AImage);
        pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
        FPainter.drawPixmap(AX, AY, pixmap);
        return;
    }
    FPainter.drawImage(AX, AY, AImage);
}

int TCanvasPainter::LargeurTexte(const QString& ATexte)
{
    return QFontMetrics(Font).horizontalAdvance(ATexte);
}

int TCanvasPainter::HauteurTexte(const QString&)
{
    return QFontMetrics(Font).height();
}

bool TCanvasPainter::Intersecte(const QRect& ARect) const
{
    return FZone.isEmpty() || FZone.intersects(ARect);
}

} // namespace orv
