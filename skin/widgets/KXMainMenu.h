#pragma once
// The main window's menu: a bar whose menus are drawn popups (skin/widgets KXPopupMenu) with the
// main menu's measures and colours: items 21 high, the first 4 more, separators 10, a 26-pixel
// band in the button face colour kept over a gradient from white, and section titles. The bar's
// own titles are drawn with the same colours: the menu colour, the selected one framed.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QMenuBar>
#include <functional>

namespace orv {

class TKXMainMenu : public QMenuBar
{
public:
    explicit TKXMainMenu(QWidget* AParent = nullptr);

    // A menu of the bar, drawn with the main menu's properties as they are now.
    TKXPopupMenu* AjouterMenu(const QString& ACaption);
    // The menu's properties applied to every popup it holds, sub-menus included.
    void AppliquerProprietes();

    // The window tells the menu that a menu loop starts (true) or ends (false); without a
    // handler of its own the menu installs SuspendreAnimation first.
    void NotifierBoucle(bool AEntree);
    // The toolkit's menu animation turned off for the loop and back on after it, when it was on:
    // an animated popup shows a half-drawn gradient.
    void SuspendreAnimation(bool AEntree);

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
    std::function<void(bool AEnterLoop)> NotifyEnterLoop;
    // The toolkit's menu animation as it was when the loop started.
    bool AnimationSysteme = false;

private:
    void Appliquer(TKXPopupMenu& AMenu) const;
};

} // namespace orv
