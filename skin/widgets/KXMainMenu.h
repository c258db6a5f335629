#pragma once
// The main window's menu: a bar whose menus are drawn popups (skin/widgets KXPopupMenu) with the
// main menu's measures and colours: items 21 high, the first 4 more, separators 10, a 26-pixel
// band in the button face colour kept over a gradient from white, and section titles.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QMenuBar>

namespace orv {

class TKXMainMenu : public QMenuBar
{
public:
    explicit TKXMainMenu(QWidget* AParent = nullptr);

    // A menu of the bar, drawn with the main menu's properties as they are now.
    TKXPopupMenu* AjouterMenu(const QString& ACaption);
    // The menu's properties applied to every popup it holds, sub-menus included.
    void AppliquerProprietes();

    int MenuItemHeight = 21;
    int SeparatorHeight = 10;
    TColor BarColor;
    int BarWidth = 26;
    TColor Color;
    TColor EndGradientColor{0};
    TColor SeparatorColor;
    TColor SelectedBorderColor;
    TColor SelectedColor;
    TColor SelectedFontColor;
    TColor FontColor;
    bool FlatMenu = false;
    bool UseSystemFont = true;
    int RayonCourbure = 8;
    bool Degrade = true;

private:
    void Appliquer(TKXPopupMenu& AMenu) const;
};

} // namespace orv
