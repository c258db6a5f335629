#pragma once
// The rounded panel of the skin: its fill and border take the skin's colour set.

#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinnable.h"

namespace orv {

class TKXSkinPanelArrondi : public TKXCustomPanelArrondi, public TAvecSkinInformations
{
public:
    explicit TKXSkinPanelArrondi(QWidget* AParent = nullptr);

    // The fill the skin's lightest colour, the border (active and inactive) its dark one.
    void AppliquerSkin(TKXbsSkinData* ASkinData);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
};

} // namespace orv
