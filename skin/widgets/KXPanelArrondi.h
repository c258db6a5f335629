#pragma once
// The simplest rounded control, base of several others: a panel painted inside its rounded
// region, its border framed over it.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXArrondi.h"

#include <QWidget>
#include <optional>

namespace orv {

class TKXCustomPanelArrondi : public QWidget, public TAvecArrondi
{
public:
    explicit TKXCustomPanelArrondi(QWidget* AParent = nullptr);

    // None: the parent's colour (the parent shows through).
    std::optional<TColor> Color() const { return FColor; }
    void SetColor(std::optional<TColor> AColor);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    TColor CouleurPolice() const { return FCouleurPolice; }
    void SetCouleurPolice(TColor ACouleur);
    // The region the panel paints in, as last computed.
    const QPainterPath& Region() const { return FRegion; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    std::optional<TColor> FColor;
    QString FCaption;
    TColor FCouleurPolice;
    QPainterPath FRegion;
};

class TKXPanelArrondi : public TKXCustomPanelArrondi
{
public:
    using TKXCustomPanelArrondi::TKXCustomPanelArrondi;
};

} // namespace orv
