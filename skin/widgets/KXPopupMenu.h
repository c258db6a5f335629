#pragma once
// The drawn popup menu: a coloured side bar, an optional horizontal gradient, section titles
// (items without a click handler nor sub-items), check marks, pictures and shortcuts, selected
// items in a framed colour, on a window without border whose corners but the top-left one are
// rounded. The skinned variant takes its colours from the colour set of the control that opens
// it. The items are drawn by TKXStyleMenu, the style the menus are given.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesControles.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QFont>
#include <QMenu>
#include <QProxyStyle>
#include <functional>

namespace orv {

class TKXbsSkinData;

// The menus' drawing and sizes in the Fusion style, for the menus that are ours; other widgets
// are left to Fusion.
class TKXStyleMenu : public QProxyStyle
{
public:
    TKXStyleMenu();
    static TKXStyleMenu* Instance();

    int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const override;
    QSize sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                           const QWidget* AWidget) const override;
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget) const override;
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                       const QWidget* AWidget) const override;
    int styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                  QStyleHintReturn* ARetour) const override;
};

class TKXPopupMenu : public QMenu
{
public:
    explicit TKXPopupMenu(QWidget* AParent = nullptr);

    // An item; one given no click handler nor sub-menu is a title.
    QAction* AjouterElement(const QString& ACaption, std::function<void()> AClic = {});
    QAction* AjouterSeparateur();
    // A sub-menu of the same look.
    TKXPopupMenu* AjouterSousMenu(const QString& ACaption);
    bool EstTitre(const QAction* AAction) const;

    // The menu's properties, with their defaults.
    int MenuItemHeight = 21;
    int SeparatorHeight = 21;
    int BarWidth = 20;
    int SupplementLargeur = 20;
    // The main menu's popups keep their bar over the gradient; the others' gradient covers it.
    bool BarreSurDegrade = false;
    TColor BarColor;
    TColor Color;
    TColor EndGradientColor{0};
    TColor SeparatorColor;
    TColor CheckedColor;
    TColor SelectedBorderColor;
    TColor SelectedColor;
    TColor SelectedFontColor;
    TColor FontColor;
    bool FlatMenu = true;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 9;
    bool UseSystemFont = true;
    int RayonCourbure = 8;
    bool Degrade = true;
    // Kept inside the monitor of the popup point, as a menu bar's menus are.
    bool PositionnementLikeBarMenu = false;
    QFont FontMenuTitre;
    std::function<QString(QAction*)> OnCustomText;
    std::function<TColor(QAction*)> OnCustomFontColorNonSelected;
    std::function<bool(QAction*)> OnCustomStyleColorNonSelected; // true: bold added
    TNotifyEventControle OnInitBeforePopup, OnPopupClosed;

    // The colours of a colour set, as the skinned menu takes them.
    void AppliquerCouleurs(const TCouleursMenu& ACouleurs);
    // Opens at APos with the colours of the opener's skin data when it has some.
    void PopupDepuis(QWidget* AOuvreur, const QPoint& APos);
    // Takes the colours of the opener's skin data (found on it or its nearest skinned parent),
    // as an opening from it does; whether it had some.
    bool PrendreCouleursDe(QWidget* AOuvreur);
    void PreparerAffichage();
    // The point to open at so that the menu, as wide as it now is, stays inside AMoniteur: a
    // left-to-right menu passing the right edge ends there, a right-to-left one passing the left
    // edge starts there; the point as given otherwise.
    QPoint PointDansMoniteur(const QPoint& APos, const QRect& AMoniteur) const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
};

// What the edit commands do in one kind of edit; the menu's order and enabling are the same for all.
struct TActionsEdition
{
    std::function<void()> Annuler;
    std::function<void()> Couper;
    std::function<void()> Copier;
    std::function<void()> Coller;
    std::function<void()> Supprimer;
    std::function<void()> SelectionnerTout;
};

// The edit's context menu: its six commands between their separators, each enabled as AEtat allows.
void AjouterCommandesEdition(TKXPopupMenu& AMenu, const TEtatEdition& AEtat, TActionsEdition AActions);
// Whether the clipboard holds a text to paste.
bool PressePapiersAvecTexte();

} // namespace orv
