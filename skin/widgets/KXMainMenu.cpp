/*
 * Draws the main menu bar in its own colours and hands its measures and colours to the popups it
 * holds. A style shared by all such bars reads the colours from the bar at each paint, whereas the
 * popups hold copies, refreshed by AppliquerProprietes. The menu-loop notification switches the
 * toolkit's menu animation off and on again through a replaceable handler.
 */
#include "skin/widgets/KXMainMenu.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace orv {

namespace {

// The bar's titles and ground in the main menu's colours; other widgets are left to Fusion.
class TKXStyleBarreMenu : public QProxyStyle
{
public:
    TKXStyleBarreMenu() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    static TKXStyleBarreMenu* Instance()
    {
        // Owned by the application: a style outliving it would free fonts after the toolkit. Made
        // again for an application made after it.
        static QPointer<TKXStyleBarreMenu> style;
        // The QPointer turns null when the application destroys the style, which is what makes the
        // next call build a new one.
        if (!style) {
            style = new TKXStyleBarreMenu;
            style->setParent(qApp);
        }
        return style;
    }

    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget) const override
    {
        // Null for a widget that is not a TKXMainMenu, which then falls through to Fusion below.
        const auto* barre = dynamic_cast<const TKXMainMenu*>(AWidget);
        if (barre && AElement == CE_MenuBarEmptyArea) {
            APainter->fillRect(AOption->rect, VersQColor(barre->Color));
            return;
        }
        const auto* option = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
        if (!barre || AElement != CE_MenuBarItem || !option) {
            QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
            return;
        }
        const bool actif = option->state & State_Enabled;
        // A disabled title is never shown as selected, even under the pointer.
        const bool selectionne = actif && (option->state & (State_Selected | State_Sunken));
        APainter->save();
        if (selectionne) {
            APainter->fillRect(option->rect, VersQColor(barre->SelectedColor));
            APainter->setPen(VersQColor(barre->SelectedBorderColor));
            // A one-pixel pen draws the right and bottom edges just outside the rectangle given,
            // so it is shrunk by one to keep the frame within the title.
            APainter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        } else
            APainter->fillRect(option->rect, VersQColor(barre->Color));
        APainter->setPen(VersQColor(!actif ? clGray : selectionne ? barre->SelectedFontColor : barre->FontColor));
        APainter->setFont(option->font);
        int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        // When shortcuts are not to be underlined, the ampersand is still removed from the text,
        // only without its underline.
        if (!styleHint(SH_UnderlineShortcut, option, AWidget))
            flags |= Qt::TextHideMnemonic;
        APainter->drawText(option->rect, flags, option->text);
        APainter->restore();
    }

    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                       const QWidget* AWidget) const override
    {
        if (const auto* barre = dynamic_cast<const TKXMainMenu*>(AWidget); barre && AElement == PE_PanelMenuBar) {
            APainter->fillRect(AOption->rect, VersQColor(barre->Color));
            return;
        }
        QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
    }
};

} // namespace

TKXMainMenu::TKXMainMenu(QWidget* AParent)
    : QMenuBar(AParent), BarColor(clBtnFace), Color(clWhite), SeparatorColor(clGray), SelectedBorderColor(clHighlight),
      SelectedColor(clHighlight), SelectedFontColor(clWhite), FontColor(clWhite)
{
    // setStyle takes no ownership, so several bars can share this one instance.
    setStyle(TKXStyleBarreMenu::Instance());
    // Native menu bars (a desktop's global menu) would not draw ours.
    setNativeMenuBar(false);
}

void TKXMainMenu::NotifierBoucle(bool AEntree)
{
    // A handler set by the window beforehand is kept and runs instead of SuspendreAnimation; the
    // default is installed once, at the first notification.
    if (!NotifyEnterLoop)
        NotifyEnterLoop = [this](bool AEntreeBoucle) { SuspendreAnimation(AEntreeBoucle); };
    NotifyEnterLoop(AEntree);
}

// Calls must come in pairs, true then false. The state is recorded at entry, so a second true
// before the false would record the animation as already off, and it would not be restored.
void TKXMainMenu::SuspendreAnimation(bool AEntree)
{
    if (AEntree) {
        AnimationSysteme = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
        if (AnimationSysteme)
            QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    } else if (AnimationSysteme)
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
}

// Copies the properties into one popup, then recurses into its sub-menus through their actions;
// menus of other types are skipped. The extra width and the band over the gradient are fixed for
// the main menu and not read from its properties.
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

// The new popup gets the properties as they stand now. Sub-menus added to it afterwards, or later
// property changes, need a call to AppliquerProprietes.
TKXPopupMenu* TKXMainMenu::AjouterMenu(const QString& ACaption)
{
    auto* menu = new TKXPopupMenu(this);
    menu->setTitle(ACaption);
    Appliquer(*menu);
    addMenu(menu);
    return menu;
}

// Has to be called after the public properties are changed, since assigning them does not reach
// the popups.
void TKXMainMenu::AppliquerProprietes()
{
    for (QAction* a : actions())
        if (auto* menu = dynamic_cast<TKXPopupMenu*>(a->menu())) {
            Appliquer(*menu);
            menu->update();
        }
}

} // namespace orv
