#include "skin/widgets/KXMainMenu.h"

#include "platform/vcl/CouleursSysteme.h"

namespace orv {

TKXMainMenu::TKXMainMenu(QWidget* AParent)
    : QMenuBar(AParent), BarColor(clBtnFace), Color(clWhite), SeparatorColor(clGray), SelectedBorderColor(clHighlight),
      SelectedColor(clHighlight), SelectedFontColor(clWhite), FontColor(clWhite)
{}

void TKXMainMenu::Appliquer(TKXPopupMenu& AMenu) const
{
    AMenu.MenuItemHeight = MenuItemHeight;
    AMenu.SeparatorHeight = SeparatorHeight;
    AMenu.BarWidth = BarWidth;
    AMenu.SupplementLargeur = MesuresMenuPrincipal.SupplementLargeur;
    AMenu.BarreSurDegrade = true;
    AMenu.BarColor = BarColor;
    AMenu.Color = Color;
    AMenu.EndGradientColor = EndGradientColor;
    AMenu.SeparatorColor = SeparatorColor;
    AMenu.SelectedBorderColor = SelectedBorderColor;
    AMenu.SelectedColor = SelectedColor;
    AMenu.SelectedFontColor = SelectedFontColor;
    AMenu.FontColor = FontColor;
    AMenu.FlatMenu = FlatMenu;
    AMenu.UseSystemFont = UseSystemFont;
    AMenu.RayonCourbure = RayonCourbure;
    AMenu.Degrade = Degrade;
    for (QAction* a : AMenu.actions())
        if (auto* sous = dynamic_cast<TKXPopupMenu*>(a->menu()))
            Appliquer(*sous);
}

TKXPopupMenu* TKXMainMenu::AjouterMenu(const QString& ACaption)
{
    auto* menu = new TKXPopupMenu(this);
    menu->setTitle(ACaption);
    Appliquer(*menu);
    addMenu(menu);
    return menu;
}

void TKXMainMenu::AppliquerProprietes()
{
    for (QAction* a : actions())
        if (auto* menu = dynamic_cast<TKXPopupMenu*>(a->menu())) {
            Appliquer(*menu);
            menu->update();
        }
}

} // namespace orv
