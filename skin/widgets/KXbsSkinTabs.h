#pragma once
// The skinned page control: the page area in the colour set's light colour inside a rounded
// border, and tabs drawn as rectangles whose outer top corner is rounded, coloured by state
// (mouse over, selected, focused, disabled), with their picture when they have one. Tabs stand on
// any side: left and right ones are drawn upright and turned.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesControles.h"
#include "skin/widgets/KXSkinnable.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTransform>

namespace orv {

class TKXbsSkinPageControl;

class TKXbsSkinTabBar : public QTabBar
{
public:
    explicit TKXbsSkinTabBar(TKXbsSkinPageControl* APageControl);
    // The tab under the mouse, -1 when none.
    int OngletSurvole() const { return FSurvole; }
    void SetOngletSurvole(int AIndex);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    QSize tabSizeHint(int AIndex) const override;

private:
    bool OngletsVerticaux() const;
    // From an upright tab's own coordinates (its outer side at the top) to the bar's.
    QTransform RepereOnglet(const QRect& AOnglet) const;
    TKXbsSkinPageControl* FPageControl;
    int FSurvole = -1;
};

class TKXbsSkinPageControl : public QTabWidget, public TAvecSkinInformations
{
public:
    explicit TKXbsSkinPageControl(QWidget* AParent = nullptr);

    bool KXMode = true;
    int KXRayonCourbure = 7;
    // The page area's border.
    int LargeurBordure() const { return 2; }
    int RayonCourbure() const { return 7; }
    const TCouleursPageControl& Couleurs() const { return FCouleurs; }
    bool AvecSkin() const { return FAvecSkin; }
    TKXbsSkinTabBar* BarreOnglets() const { return FBarre; }

    void SetTabIndex(int AIndex);
    // The AIndex-th page among those whose tab is visible; none past them.
    QWidget* PageOnglet(int AIndex) const;
    // The page area: the control less its tab strip, on whichever side the tabs stand.
    QRect ZonePage() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TKXbsSkinTabBar* FBarre;
    TCouleursPageControl FCouleurs;
    bool FAvecSkin = false;
};

class TKXbsSkinTabSheet : public QWidget
{
public:
    explicit TKXbsSkinTabSheet(QWidget* AParent = nullptr);
    int BorderWidth() const { return FBorderWidth; }
    // At least the page control's border plus 0.3 of its radius, so that the rounded border
    // never overlaps the sheet's controls.
    void SetBorderWidth(int AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    TKXbsSkinPageControl* PageControl() const;
    int FBorderWidth = 0;
    int FBorderWidthDemande = 5;
};

} // namespace orv
