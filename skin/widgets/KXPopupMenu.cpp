/*
 * Popup menus whose look comes from public fields, read by one style shared across the
 * application. TKXStyleMenu recognises such a menu by its type and does the measuring and painting
 * of its items; other widgets go on to Fusion. PopupDepuis opens a menu in a fixed order: the
 * opener's skin colours, the OnInitBeforePopup callback, a new measure, the position, then the
 * popup. AppliquerCouleurs carries colours down to sub-menus. AjouterElement marks the items that
 * have a click, and EstTitre relies on that mark to tell titles apart. The last functions fill a
 * menu with editing commands.
 */
#include "skin/widgets/KXPopupMenu.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace orv {

namespace {

// Null for no widget or for one of another type; the overrides below take that as the sign to fall
// back on the base style.
const TKXPopupMenu* MenuDessine(const QWidget* AWidget)
{
    return dynamic_cast<const TKXPopupMenu*>(AWidget);
}

// The check mark of a ticked item without picture: a tick of our own in a 13 x 13 square.
void DessinerCocheMenu(QPainter& APainter, QPoint AOrigine, bool AInactif)
{
    APainter.save();
    APainter.setPen(QPen(AInactif ? VersQColor(clGray) : QColor(Qt::black), 2));
    // With the origin at (4, 3), where drawControl puts it for an item at (0, 0), the tick runs
    // (6, 9), (9, 12), (15, 6).
    APainter.drawPolyline(QPolygon({AOrigine + QPoint(2, 6), AOrigine + QPoint(5, 9), AOrigine + QPoint(11, 3)}));
    APainter.restore();
}

// The background of an item, bar included: the gradient over the whole item, or the bar and
// the plain colour.
void FondElementMenu(QPainter& APainter, const TKXPopupMenu& AMenu, const QRect& ARect, int ABarre)
{
    if (AMenu.Degrade) {
        APainter.save();
        // The gradient is drawn from (0, 0), so the painter is moved to the item: each item shows
        // the whole gradient instead of a slice of it.
        APainter.translate(ARect.topLeft());
        TKXDessinerObjet::DrawGradient(APainter, QRect(QPoint(0, 0), ARect.size()), true,
                                       {AMenu.Color, AMenu.EndGradientColor});
        APainter.restore();
        if (AMenu.BarreSurDegrade && ABarre > 0)
            APainter.fillRect(QRect(ARect.left(), ARect.top(), ABarre, ARect.height()), VersQColor(AMenu.BarColor));
        return;
    }
    // Bar and plain colour lie side by side: in an item 100 wide with a bar of 24, the bar takes 0
    // to 23 and the colour starts at 24. The max keeps a negative width from spilling the fill to
    // the left of the item.
    if (ABarre > 0)
        APainter.fillRect(QRect(ARect.left(), ARect.top(), ABarre, ARect.height()), VersQColor(AMenu.BarColor));
    APainter.fillRect(ARect.adjusted(std::max(ABarre, 0), 0, 0, 0), VersQColor(AMenu.Color));
}

} // namespace

TKXStyleMenu::TKXStyleMenu() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

TKXStyleMenu* TKXStyleMenu::Instance()
{
    // Owned by the application: a style outliving it would free fonts after the toolkit.
    static TKXStyleMenu* style = [] {
        // Runs once, for the first menu built, so QApplication must exist by then: with a null
        // qApp the style would have no owner. QWidget::setStyle does not take ownership either.
        auto* s = new TKXStyleMenu;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

int TKXStyleMenu::pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const
{
    // Without frame or margins the items touch the window's edges, and the 4 pixels set in the
    // menu's constructor are the sole margin left.
    if (MenuDessine(AWidget))
        switch (AMetric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth: return 0;
        default: break;
        }
    return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
}

QSize TKXStyleMenu::sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                                     const QWidget* AWidget) const
{
    const TKXPopupMenu* menu = MenuDessine(AWidget);
    const auto* option = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    // The cast gives null when the option is not a menu item's, so the three tests together guard
    // the reads that follow.
    if (AType != CT_MenuItem || !menu || !option)
        return QProxyStyle::sizeFromContents(AType, AOption, ASize, AWidget);
    const TMesuresMenu mesures{menu->MenuItemHeight, menu->SeparatorHeight, menu->BarWidth, menu->SupplementLargeur};
    if (option->menuItemType == QStyleOptionMenuItem::Separator)
        return {LargeurElementMenu(mesures, 0, 0), HauteurElementMenu(mesures, QStringLiteral("-"), 1)};
    // Qt joins caption and shortcut with a tab: "Copier\tCtrl+C" gives two widths, while a text
    // without a tab gives 0 for the shortcut. value() returns an empty string past the end of the
    // list.
    const QStringList parts = option->text.split(QLatin1Char('\t'));
    const QFontMetrics fm(option->font);
    const int caption = fm.horizontalAdvance(parts.value(0));
    const int raccourci = parts.size() > 1 ? fm.horizontalAdvance(parts.value(1)) : 0;
    // The first item's 4 more pixels are the menu's top margin (see TKXPopupMenu).
    return {LargeurElementMenu(mesures, caption, raccourci), HauteurElementMenu(mesures, parts.value(0), 1)};
}

void TKXStyleMenu::drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                 const QWidget* AWidget) const
{
    if (const TKXPopupMenu* menu = MenuDessine(AWidget)) {
        if (AElement == PE_FrameMenu)
            return;
        if (AElement == PE_PanelMenu) {
            // Items paint over this panel. Under a gradient it takes the end colour, so what they
            // leave uncovered continues their last shade.
            APainter->fillRect(AOption->rect, VersQColor(menu->Degrade ? menu->EndGradientColor : menu->Color));
            return;
        }
    }
    QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
}

int TKXStyleMenu::styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                            QStyleHintReturn* ARetour) const
{
    // No blinking of the chosen item before the menu closes.
    if (MenuDessine(AWidget) && AHint == SH_Menu_FlashTriggeredItem)
        return 0;
    return QProxyStyle::styleHint(AHint, AOption, AWidget, ARetour);
}

void TKXStyleMenu::drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                               const QWidget* AWidget) const
{
    const TKXPopupMenu* menu = MenuDessine(AWidget);
    const auto* option = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    // The panel's fill is already there; the base style would paint its own over it.
    if (menu && AElement == CE_MenuEmptyArea)
        return;
    if (!menu || !option || AElement != CE_MenuItem)
        return QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);

    QRect r = option->rect;
    // The option does not carry its action, so it is found by position, before the rectangle is
    // stretched: the centre must be that of the real item.
    QAction* action = menu->actionAt(r.center());
    const bool premier = action && !menu->actions().isEmpty() && action == menu->actions().first();
    // A first item starting at 4 is painted from 0. The top goes back to 4 after the background,
    // so text and picture stay aligned in their own height.
    if (premier)
        r.setTop(r.top() - 4); // the menu's top margin belongs to its first item
    int barre = menu->BarWidth;
    // The bar widens to hold the pictures: with a BarWidth of 20 and icons 20 wide it becomes 22.
    if (!option->icon.isNull() && option->maxIconWidth + 2 > barre)
        barre = option->maxIconWidth + 2;
    // Each return below this point has its own restore; a missing one would pass clip, pen and
    // font on to the next item.
    APainter->save();
    APainter->setClipRect(r);

    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        FondElementMenu(*APainter, *menu, r, barre);
        APainter->setPen(VersQColor(menu->SeparatorColor));
        // QRect's bottom and right are the last pixels inside, hence the + 1: a separator from 0
        // to 5 gets its line at y = 3.
        const int y = (r.top() + r.bottom() + 1) / 2;
        APainter->drawLine(r.left() + barre + 4, y, r.right() + 1 - 2, y);
        APainter->restore();
        return;
    }

    const bool titre = menu->EstTitre(action);
    const bool actif = option->state & State_Enabled;
    // Titles and disabled items do not light up under the mouse. A lit item is filled over its
    // full width, bar included.
    const bool selectionne = (option->state & State_Selected) && actif && !titre;
    if (selectionne) {
        APainter->fillRect(r, VersQColor(menu->SelectedColor));
        APainter->setPen(VersQColor(menu->SelectedBorderColor));
        // drawRect covers one pixel more than the width and height given; without the -1 the right
        // and bottom edges would fall outside the clip.
        APainter->drawRect(r.adjusted(0, 0, -1, -1));
    } else
        FondElementMenu(*APainter, *menu, r, barre);
    if (premier)
        r.setTop(r.top() + 4);

    QStringList parts = option->text.split(QLatin1Char('\t'));
    QString texte = parts.value(0);
    // The callback replaces the caption alone; the shortcut still comes from the action's text.
    if (menu->OnCustomText && action)
        texte = menu->OnCustomText(action);
    QFont police = option->font;
    if (titre)
        police = menu->FontMenuTitre;
    else if (!menu->UseSystemFont) {
        police = QFont(menu->FontName);
        police.setPointSize(menu->FontSize);
    }
    // A title is centred over the full width, bar included, and ends here: no shortcut, arrow,
    // tick or picture.
    if (titre) {
        APainter->setFont(police);
        APainter->setPen(VersQColor(menu->FontColor));
        APainter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, TexteTitreMenu(texte));
        APainter->restore();
        return;
    }

    // The first case that applies wins: disabled grey, then the selected colour, then the
    // callback's, then FontColor.
    TColor couleur = menu->FontColor;
    if (!actif)
        couleur = clGray;
    else if (selectionne)
        couleur = menu->SelectedFontColor;
    else if (menu->OnCustomFontColorNonSelected && action)
        couleur = menu->OnCustomFontColorNonSelected(action);
    // When the style callback is set and the item is not selected, its answer alone decides: the
    // default action is not bold if it says no. In the other cases the default action is.
    if (!selectionne && menu->OnCustomStyleColorNonSelected && action) {
        if (menu->OnCustomStyleColorNonSelected(action))
            police.setBold(true);
    } else if (action && action == menu->defaultAction())
        police.setBold(true);
    APainter->setFont(police);
    APainter->setPen(VersQColor(couleur));
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    APainter->drawText(QRect(r.left() + barre + 4, r.top(), r.width() - barre - 4, r.height()), flags | Qt::AlignLeft,
                       texte);
    if (parts.size() > 1 && !parts.value(1).isEmpty()) {
        // Measured after setFont, since bold widens the text. In an item 200 wide, a shortcut of
        // 40 runs from 144 to 184 and leaves the last 16 pixels for the arrow.
        const int w = APainter->fontMetrics().horizontalAdvance(parts.value(1));
        APainter->drawText(QRect(r.right() + 1 - w - 16, r.top(), w, r.height()), flags | Qt::AlignLeft,
                           parts.value(1));
    }

    if (option->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The system drew the sub-menu arrow past the owner's drawing: ours, in the text colour.
        const int cx = r.right() - 8;
        const int cy = r.center().y();
        APainter->setBrush(VersQColor(couleur));
        APainter->setPen(Qt::NoPen);
        // For a right edge at 199, cx is 191: the base stands at 189 and the tip at 193, within
        // the space the shortcut leaves free.
        APainter->drawPolygon(QPolygon({QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)}));
    }

    const int x = r.left() + 4;
    const bool coche = option->checkType != QStyleOptionMenuItem::NotCheckable && option->checked;
    // A ticked item with a picture gets a framed square behind it: with x at 4 the fill runs from
    // 3 to 19 and the 16-pixel picture, painted last, from 4 to 19. Without a picture the tick
    // itself is drawn.
    if (coche && !option->icon.isNull()) {
        APainter->setPen(Qt::black);
        APainter->drawRect(QRect(QPoint(x - 2, r.top() + 1), QPoint(x + 16, r.top() + 19)));
        APainter->fillRect(QRect(QPoint(x - 1, r.top() + 2), QPoint(x + 15, r.top() + 18)),
                           VersQColor(menu->CheckedColor));
    } else if (coche)
        DessinerCocheMenu(*APainter, QPoint(x, r.top() + 3), !actif);
    if (!option->icon.isNull())
        APainter->drawPixmap(x, r.top() + 3,
                             option->icon.pixmap(QSize(16, 16), actif ? QIcon::Normal : QIcon::Disabled));
    APainter->restore();
}

TKXPopupMenu::TKXPopupMenu(QWidget* AParent)
    : QMenu(AParent), BarColor(clBtnFace), Color(clGreen), SeparatorColor(clBlue), CheckedColor(clBlack),
      SelectedBorderColor(clFuchsia), SelectedColor(clRed), SelectedFontColor(clWhite), FontColor(clBlack)
{
    FontMenuTitre = QFont(QStringLiteral("Arial"));
    FontMenuTitre.setPointSize(8);
    FontMenuTitre.setBold(true);
    // A widget does not inherit the style set on its parent, so a sub-menu gets it here, through
    // its own constructor.
    setStyle(TKXStyleMenu::Instance());
    // The first item is 4 pixels higher: the top margin, drawn with it.
    setContentsMargins(0, 4, 0, 0);
    setWindowFlag(Qt::NoDropShadowWindowHint);
}

// The "orvClic" mark is what EstTitre consults; an action connected by hand stays without it. The
// menu is the connection's context, so the link ends with it.
QAction* TKXPopupMenu::AjouterElement(const QString& ACaption, std::function<void()> AClic)
{
    QAction* a = addAction(ACaption);
    if (AClic) {
        a->setProperty("orvClic", true);
        connect(a, &QAction::triggered, this, [clic = std::move(AClic)] { clic(); });
    }
    return a;
}

QAction* TKXPopupMenu::AjouterSeparateur()
{
    return addSeparator();
}

TKXPopupMenu* TKXPopupMenu::AjouterSousMenu(const QString& ACaption)
{
    // The parent gives the sub-menu its owner: addMenu does not take it.
    auto* sous = new TKXPopupMenu(this);
    sous->setTitle(ACaption);
    addMenu(sous);
    return sous;
}

bool TKXPopupMenu::EstTitre(const QAction* AAction) const
{
    if (!AAction)
        return false;
    // A separator is passed as "-", since its own text may be empty.
    return EstTitreMenu(AAction->isSeparator() ? QStringLiteral("-") : AAction->text(),
                        AAction->property("orvClic").toBool(), AAction->menu() != nullptr);
}

// FontColor, SelectedFontColor and CheckedColor keep their values, and EndGradientColor changes
// only with Degrade on. Each sub-menu decides that by its own Degrade; a plain QMenu or an item
// without a sub-menu is skipped.
void TKXPopupMenu::AppliquerCouleurs(const TCouleursMenu& ACouleurs)
{
    Color = ACouleurs.Color;
    BarColor = ACouleurs.BarColor;
    if (Degrade)
        EndGradientColor = ACouleurs.EndGradientColor;
    BarWidth = ACouleurs.BarWidth;
    SelectedColor = ACouleurs.SelectedColor;
    SelectedBorderColor = ACouleurs.SelectedBorderColor;
    SeparatorColor = ACouleurs.SeparatorColor;
    for (QAction* a : actions())
        if (auto* sous = dynamic_cast<TKXPopupMenu*>(a->menu()))
            sous->AppliquerCouleurs(ACouleurs);
    update();
}

void TKXPopupMenu::PreparerAffichage()
{
    // The callback goes first because it may add items or change the sizes. The style change is
    // sent, not posted, so adjustSize already works with the new measures.
    if (OnInitBeforePopup)
        OnInitBeforePopup(this);
    // Sizes follow BarWidth and the heights: the menu measures its items again.
    QEvent e(QEvent::StyleChange);
    QApplication::sendEvent(this, &e);
    adjustSize();
}

// False, with the colours untouched, when there is no opener or no skin is found for it.
bool TKXPopupMenu::PrendreCouleursDe(QWidget* AOuvreur)
{
    TKXbsSkinData* skin = nullptr;
    if (!AOuvreur || !TOutilSkinnable::ChercherSkinData(AOuvreur, skin) || !skin)
        return false;
    AppliquerCouleurs(CouleursMenuSkin(skin->SkinJeuxCouleurs(), Degrade));
    return true;
}

void TKXPopupMenu::PopupDepuis(QWidget* AOuvreur, const QPoint& APos)
{
    (void)PrendreCouleursDe(AOuvreur);
    // After the skin's colours, so that OnInitBeforePopup can still override them, and before the
    // position, which depends on the menu's width.
    PreparerAffichage();
    QPoint pos = APos;
    if (PositionnementLikeBarMenu) {
        // A point that falls on no screen is judged against the primary one.
        const QScreen* ecran = QGuiApplication::screenAt(APos);
        if (!ecran)
            ecran = QGuiApplication::primaryScreen();
        if (ecran)
            pos = PointDansMoniteur(APos, ecran->geometry());
    }
    popup(pos);
}

QPoint TKXPopupMenu::PointDansMoniteur(const QPoint& APos, const QRect& AMoniteur) const
{
    const int largeur = sizeHint().width();
    const bool droite = isRightToLeft();
    // The right limit passed is the first column outside: a screen at 1920 that is 1920 wide gives
    // 3840, where QRect::right() would say 3839. The height is left as asked.
    const std::optional<int> x =
        XMenuDansMoniteur(APos.x(), largeur, droite, AMoniteur.left(), AMoniteur.left() + AMoniteur.width());
    // No value means that the asked position stands. Otherwise, right to left, a left edge of 300
    // with a width of 200 opens the menu at 500.
    if (!x)
        return APos;
    // A right-to-left menu is opened by its right edge.
    return {droite ? *x + largeur : *x, APos.y()};
}

void TKXPopupMenu::resizeEvent(QResizeEvent* AEvent)
{
    QMenu::resizeEvent(AEvent);
    // The flat window's outline: every corner rounded but the top-left one. Only a window can
    // take a mask, and only a real screen applies it.
    if (FlatMenu && RayonCourbure > 0)
        setMask(QRegion(CalculerRegion(rect(), CoinsArrondisParDefaut, RayonCourbure).toFillPolygon().toPolygon()));
    else
        clearMask();
}

void TKXPopupMenu::hideEvent(QHideEvent* AEvent)
{
    QMenu::hideEvent(AEvent);
    if (OnPopupClosed)
        OnPopupClosed(this);
}

// An action left empty gives an item without the click mark. The enabled states are computed once,
// from AEtat as it is now, so a menu kept for later needs them set again.
void AjouterCommandesEdition(TKXPopupMenu& AMenu, const TEtatEdition& AEtat, TActionsEdition AActions)
{
    const auto actifs = CommandesEditionActives(AEtat);
    const auto ajouter = [&](TCommandeEdition ACommande, const QString& ATexte, std::function<void()> AAction) {
        AMenu.AjouterElement(ATexte, std::move(AAction))->setEnabled(actifs[size_t(ACommande)]);
    };
    ajouter(TCommandeEdition::ceAnnuler, KXbsUtils_RS_Annuler(), std::move(AActions.Annuler));
    AMenu.AjouterSeparateur();
    ajouter(TCommandeEdition::ceCouper, KXbsUtils_RS_Couper(), std::move(AActions.Couper));
    ajouter(TCommandeEdition::ceCopier, KXbsUtils_RS_Copier(), std::move(AActions.Copier));
    ajouter(TCommandeEdition::ceColler, KXbsUtils_RS_Coller(), std::move(AActions.Coller));
    ajouter(TCommandeEdition::ceSupprimer, KXbsUtils_RS_Supprimer(), std::move(AActions.Supprimer));
    AMenu.AjouterSeparateur();
    ajouter(TCommandeEdition::ceSelectionnerTout, KXbsUtils_RS_SelectionnerTout(),
            std::move(AActions.SelectionnerTout));
}

// False as well for a clipboard that holds something other than text, such as a picture alone.
bool PressePapiersAvecTexte()
{
    const QClipboard* pressePapiers = QApplication::clipboard();
    return pressePapiers && !pressePapiers->text().isEmpty();
}

} // namespace orv
