/*
 * Paints a tab strip and its page area by hand, in colours the page control stores each time its
 * skin callback runs. The bar holds no colours of its own: it reads them, the radius, the tab side
 * and the focus from the page control, which in turn clears the bar's hovered tab and repaints it.
 * A sheet finds its page control by climbing its parents and takes its margin from that control's
 * border, so the margin is worked out again whenever the sheet changes parent.
 */
#include "skin/widgets/KXbsSkinTabs.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXbsUtils.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv {

TKXbsSkinTabBar::TKXbsSkinTabBar(TKXbsSkinPageControl* APageControl) : QTabBar(APageControl), FPageControl(APageControl)
{
    // Without tracking, moves arrive only while a button is held and the hover colour would not
    // follow the pointer.
    setMouseTracking(true);
    setDrawBase(false);
    setExpanding(false);
    // Tabs past the width are not scrolled into view yet: no arrows, the strip is cut.
    setUsesScrollButtons(false);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
}

void TKXbsSkinTabBar::SetOngletSurvole(int AIndex)
{
    // Each mouse move lands here, so the bar repaints only when the hovered tab changes.
    if (AIndex == FSurvole)
        return;
    FSurvole = AIndex;
    update();
}

QSize TKXbsSkinTabBar::tabSizeHint(int AIndex) const
{
    // The rounded corner is added along the tab's length, across for left and right tabs.
    const QSize s = QTabBar::tabSizeHint(AIndex);
    // With a radius of 7, a 60 x 20 hint becomes 67 x 20 on top; on the left, 20 x 60 becomes 20 x
    // 67.
    if (OngletsVerticaux())
        return {s.width(), s.height() + FPageControl->KXRayonCourbure};
    return {s.width() + FPageControl->KXRayonCourbure, s.height()};
}

bool TKXbsSkinTabBar::OngletsVerticaux() const
{
    const QTabWidget::TabPosition position = FPageControl->tabPosition();
    return position == QTabWidget::West || position == QTabWidget::East;
}

QTransform TKXbsSkinTabBar::RepereOnglet(const QRect& AOnglet) const
{
    // A tab is drawn upright, its outer side up, then turned for left and right tabs; bottom
    // tabs are drawn as top ones.
    QTransform t;
    // QRect's right and bottom are inclusive, hence the + 1: a left tab from y = 0 to 59 has its
    // origin at y = 60. From there x runs up the screen and y to the right, which puts the upright
    // top on the outer left edge. Right tabs mirror this, x running down and y to the left.
    switch (FPageControl->tabPosition()) {
    case QTabWidget::West:
        t.translate(AOnglet.left(), AOnglet.bottom() + 1);
        t.rotate(-90);
        break;
    case QTabWidget::East:
        t.translate(AOnglet.right() + 1, AOnglet.top());
        t.rotate(90);
        break;
    default: t.translate(AOnglet.left(), AOnglet.top()); break;
    }
    return t;
}

void TKXbsSkinTabBar::mouseMoveEvent(QMouseEvent* AEvent)
{
    // tabAt gives -1 off the tabs, which clears the hover.
    SetOngletSurvole(tabAt(AEvent->position().toPoint()));
    QTabBar::mouseMoveEvent(AEvent);
}

void TKXbsSkinTabBar::leaveEvent(QEvent* AEvent)
{
    SetOngletSurvole(-1);
    QTabBar::leaveEvent(AEvent);
}

void TKXbsSkinTabBar::paintEvent(QPaintEvent* AEvent)
{
    if (!FPageControl->KXMode)
        return QTabBar::paintEvent(AEvent);
    const TCouleursPageControl& c = FPageControl->Couleurs();
    const bool skin = FPageControl->AvecSkin();
    QPainter p(this);
    p.fillRect(rect(), VersQColor(skin ? c.Page : clBtnFace));
    const int r = FPageControl->KXRayonCourbure;
    const bool focus = FPageControl->hasFocus() || hasFocus();
    // The selected tab last, over its neighbours.
    std::vector<int> ordre;
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex() && isTabVisible(i))
            ordre.push_back(i);
    if (currentIndex() >= 0)
        ordre.push_back(currentIndex());
    for (int i : ordre) {
        const QRect t = tabRect(i);
        const bool vertical = OngletsVerticaux();
        // Upright sizes: a 20 x 67 tab on the left is drawn as 67 wide and 20 high.
        const int w = vertical ? t.height() : t.width();
        const int h = vertical ? t.width() : t.height();
        // Skipped ahead of save(), so that each save() keeps its restore().
        if (w <= 0 || h <= 0)
            continue;
        const bool selectionne = i == currentIndex();
        const bool survole = i == FSurvole;
        p.save();
        // The clip is set after the transform, so it is in the tab's own coordinates; restore()
        // drops both before the next tab.
        p.setTransform(RepereOnglet(t));
        p.setClipRect(QRect(0, 0, w, h));
        p.fillPath(FormeOnglet(w, h, r), VersQColor(FondOnglet(c, skin, survole, selectionne, focus)));
        // The frame stops r pixels short of the right end, clear of the rounded corner.
        if (selectionne && focus)
            DessinerCadrePointille(p, QRect(QPoint(2, 2), QPoint(w - r, h - 2)), clBlack, false);
        QWidget* page = FPageControl->widget(i);
        const bool inactif = !FPageControl->isEnabled() || (page && !page->isEnabled());
        // A fresh copy for each tab, so that the lighter weight of a disabled one does not carry
        // over to the next.
        QFont f = font();
        TColor encre = clBlack;
        if (inactif) {
            encre = selectionne ? c.TexteInactifSelectionne : c.TexteInactif;
            f.setBold(false);
        }
        p.setFont(f);
        p.setPen(VersQColor(encre));
        // The caption centres in the width less half the radius: for w = 67 and r = 7, in 64
        // pixels.
        QRect zoneTexte(0, 0, w - r / 2, h);
        const QIcon icone = tabIcon(i);
        if (!icone.isNull()) {
            // The picture on the left, the caption centred in what is left.
            const QSize taille = iconSize();
            p.drawPixmap(4, (h - taille.height()) / 2, icone.pixmap(taille, inactif ? QIcon::Disabled : QIcon::Normal));
            // A 16-pixel picture moves the text's left edge to 22; setLeft keeps the right edge
            // where it was.
            zoneTexte.setLeft(4 + taille.width() + 2);
        }
        p.drawText(zoneTexte, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, tabText(i));
        p.restore();
    }
}

TKXbsSkinPageControl::TKXbsSkinPageControl(QWidget* AParent)
    : QTabWidget(AParent), TAvecSkinInformations(this), FBarre(new TKXbsSkinTabBar(this)),
      FCouleurs(CouleursPageControl(nullptr))
{
    // Qt wants the bar replaced before any tab is added.
    setTabBar(FBarre);
    setDocumentMode(true);
    // Called with null when there is no skin, which selects the default colours. The bar is a
    // widget of its own and needs its own update().
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) {
        FAvecSkin = ASkinData != nullptr;
        FCouleurs = CouleursPageControl(ASkinData ? &ASkinData->SkinJeuxCouleurs() : nullptr);
        update();
        FBarre->update();
    });
    // Selecting a tab by code forgets the tab under the mouse.
    connect(this, &QTabWidget::currentChanged, this, [this](int) { FBarre->SetOngletSurvole(-1); });
}

void TKXbsSkinPageControl::SetTabIndex(int AIndex)
{
    setCurrentIndex(AIndex);
    // currentChanged is not emitted when AIndex is already current, so the hover is cleared here
    // too.
    FBarre->SetOngletSurvole(-1);
    update();
}

QRect TKXbsSkinPageControl::ZonePage() const
{
    // All but the side the tabs stand on.
    QRect page = rect();
    if (!FBarre->isVisible())
        return page;
    const QRect barre = FBarre->geometry();
    // A bar on top covering y = 0 to 19 leaves a page that starts at y = 20.
    switch (tabPosition()) {
    case QTabWidget::South: page.setBottom(barre.top() - 1); break;
    case QTabWidget::West: page.setLeft(barre.right() + 1); break;
    case QTabWidget::East: page.setRight(barre.left() - 1); break;
    default: page.setTop(barre.bottom() + 1); break;
    }
    return page;
}

QWidget* TKXbsSkinPageControl::PageOnglet(int AIndex) const
{
    // With tabs 0, 1 and 2 and tab 1 hidden, index 1 gives widget 2. A negative index matches
    // nothing and gives null.
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) {
            if (n == AIndex)
                return widget(i);
            ++n;
        }
    return nullptr;
}

void TKXbsSkinPageControl::paintEvent(QPaintEvent* AEvent)
{
    // Comes before the colours are read, since the skin callback may replace them.
    KXSkinInformations().InitSiNecessaire();
    if (!KXMode)
        return QTabWidget::paintEvent(AEvent);
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    const QRect page = ZonePage();
    const QPainterPath region = CalculerRegion(page, CoinsArrondisParDefaut, RayonCourbure());
    // The fill goes first, so that the border drawn next stays visible on its edge.
    p.fillPath(region, VersQColor(FAvecSkin ? FCouleurs.Page : clBtnFace));
    EncadrerRegion(p, region, VersQColor(FAvecSkin ? FCouleurs.Selection : clBtnShadow), LargeurBordure());
}

void TKXbsSkinPageControl::changeEvent(QEvent* AEvent)
{
    QTabWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXbsSkinTabSheet::TKXbsSkinTabSheet(QWidget* AParent) : QWidget(AParent)
{
    SetBorderWidth(5);
}

TKXbsSkinPageControl* TKXbsSkinTabSheet::PageControl() const
{
    // A page sits in the tab widget's stack.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pc = dynamic_cast<TKXbsSkinPageControl*>(w))
            return pc;
    return nullptr;
}

void TKXbsSkinTabSheet::SetBorderWidth(int AValue)
{
    // The width asked for is kept apart from the one applied, so that a later change of parent
    // starts from the request and not from an already raised value. The default of 5 is above the
    // floor of 2 + 0.3 x 7 = 4.1.
    FBorderWidthDemande = AValue;
    const TKXbsSkinPageControl* pc = PageControl();
    FBorderWidth = BordureFeuille(AValue, pc ? std::optional<int>(pc->LargeurBordure()) : std::nullopt,
                                  pc ? pc->RayonCourbure() : 0);
    setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TKXbsSkinTabSheet::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1)
        return;
    // The page control's border shows around the sheet: the sheet leaves it unpainted.
    const TKXbsSkinPageControl* pc = PageControl();
    if (!pc) {
        QPainter p(this);
        p.fillRect(rect(), VersQColor(clBtnFace));
    }
}

// Joining a page control changes the floor of the margin, so the request is applied again. The bar
// chooses a tab's ink and weight from its page's enabled state, so it is repainted when that state
// changes.
void TKXbsSkinTabSheet::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        SetBorderWidth(FBorderWidthDemande);
    else if (AEvent->type() == QEvent::EnabledChange)
        if (TKXbsSkinPageControl* pc = PageControl())
            pc->BarreOnglets()->update();
}

} // namespace orv
