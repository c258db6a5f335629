#include "skin/widgets/KXbsSkinTabs.h"

#include "platform/vcl/CouleursSysteme.h"
#include "skin/model/GeometrieControles.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXbsUtils.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv {

TKXbsSkinTabBar::TKXbsSkinTabBar(TKXbsSkinPageControl* APageControl) : QTabBar(APageControl), FPageControl(APageControl)
{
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
    if (AIndex == FSurvole)
        return;
    FSurvole = AIndex;
    update();
}

QSize TKXbsSkinTabBar::tabSizeHint(int AIndex) const
{
    const QSize s = QTabBar::tabSizeHint(AIndex);
    return {s.width() + FPageControl->KXRayonCourbure, s.height()};
}

void TKXbsSkinTabBar::mouseMoveEvent(QMouseEvent* AEvent)
{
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
    for (int i : ordre)
    {
        const QRect t = tabRect(i);
        const int w = t.width(), h = t.height();
        if (w <= 0 || h <= 0)
            continue;
        const bool selectionne = i == currentIndex();
        const bool survole = i == FSurvole;
        p.save();
        p.translate(t.topLeft());
        p.setClipRect(QRect(0, 0, w, h));
        p.fillPath(FormeOnglet(w, h, r), VersQColor(FondOnglet(c, skin, survole, selectionne, focus)));
        if (selectionne && focus)
            DessinerCadrePointille(p, QRect(QPoint(2, 2), QPoint(w - r, h - 2)), clBlack, false);
        QWidget* page = FPageControl->widget(i);
        const bool inactif = !FPageControl->isEnabled() || (page && !page->isEnabled());
        QFont f = font();
        TColor encre = clBlack;
        if (inactif)
        {
            encre = selectionne ? c.TexteInactifSelectionne : c.TexteInactif;
            f.setBold(false);
        }
        p.setFont(f);
        p.setPen(VersQColor(encre));
        p.drawText(QRect(0, 0, w - r / 2, h), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, tabText(i));
        p.restore();
    }
}

TKXbsSkinPageControl::TKXbsSkinPageControl(QWidget* AParent)
    : QTabWidget(AParent), TAvecSkinInformations(this), FBarre(new TKXbsSkinTabBar(this)),
      FCouleurs(CouleursPageControl(nullptr))
{
    setTabBar(FBarre);
    setDocumentMode(true);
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
    FBarre->SetOngletSurvole(-1);
    update();
}

QWidget* TKXbsSkinPageControl::PageOnglet(int AIndex) const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
        {
            if (n == AIndex)
                return widget(i);
            ++n;
        }
    return nullptr;
}

void TKXbsSkinPageControl::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    if (!KXMode)
        return QTabWidget::paintEvent(AEvent);
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    const int haut = FBarre->isVisible() ? FBarre->geometry().bottom() + 1 : 0;
    const QRect page(0, haut, width(), height() - haut);
    const QPainterPath region = CalculerRegion(page, CoinsArrondisParDefaut, RayonCourbure());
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
    if (!pc)
    {
        QPainter p(this);
        p.fillRect(rect(), VersQColor(clBtnFace));
    }
}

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
