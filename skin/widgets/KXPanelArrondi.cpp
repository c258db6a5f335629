/*
 * Paints a rounded panel in layers: fill, centred caption, then border. The cut-out region is
 * cached, and a flag shared with the rounding base class says when it is stale. Resizing raises
 * the flag and the next paint recomputes the region, so whatever changes the shape must raise it
 * too.
 */
#include "skin/widgets/KXPanelArrondi.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QPainter>

namespace orv {

TKXCustomPanelArrondi::TKXCustomPanelArrondi(QWidget* AParent)
    : QWidget(AParent), TAvecArrondi(this), FCouleurPolice(clBlack)
{
    setFont(QFont(QStringLiteral("Arial"), 8));
    SetRayonCourbure(8);
    SetCoinsArrondis(CoinsArrondisParDefaut);
    SetParentRayonCourbure(true);
    SetParentCoinsArrondis(true);
    SetBordure(false);
    SetLargeurBordure(1);
    GetCouleurBordure().SetCouleurActive(TColor(0x00B3B3B3));
    GetCouleurBordure().SetCouleurInactive(TColor(0x00B3B3B3));
    SetMAJRegion(true);
}

void TKXCustomPanelArrondi::SetColor(std::optional<TColor> AColor)
{
    // Two empty optionals compare equal, so clearing an absent colour costs no repaint.
    if (AColor == FColor)
        return;
    FColor = AColor;
    update();
}

void TKXCustomPanelArrondi::SetCaption(const QString& ACaption)
{
    if (ACaption == FCaption)
        return;
    FCaption = ACaption;
    update();
}

void TKXCustomPanelArrondi::SetCouleurPolice(TColor ACouleur)
{
    FCouleurPolice = ACouleur;
    update();
}

void TKXCustomPanelArrondi::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    // The region first: the fill stays inside it, and the parent shows under the cut corners.
    if (GetMAJRegion() || FRegion.isEmpty()) {
        FRegion = CalculerRegion(client, GetCoinsArrondis(), GetRayonCourbure());
        SetMAJRegion(false);
        // A top-level window has no parent to show under its corners, so the window itself is cut
        // to shape.
        if (isWindow())
            setMask(QRegion(FRegion.toFillPolygon().toPolygon()));
    }
    if (FColor) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipPath(FRegion);
        p.fillRect(client, VersQColor(*FColor));
        p.restore();
    }
    if (!FCaption.isEmpty()) {
        p.setPen(VersQColor(FCouleurPolice));
        p.setFont(font());
        p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
    // Drawn last, so that neither the fill nor the caption covers the border.
    AppliquerArrondis(true, p, FRegion, client, true);
}

void TKXCustomPanelArrondi::resizeEvent(QResizeEvent* AEvent)
{
    SetMAJRegion(true);
    QWidget::resizeEvent(AEvent);
}

} // namespace orv
