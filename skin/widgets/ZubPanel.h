/*
 * A panel widget that paints itself from its properties, working inwards from the border to the
 * caption. The setters that affect its look share one template, which ignores equal values,
 * repaints otherwise, and recomputes the frame's total width when geometry changes. That width
 * becomes the contents margins, which keeps laid-out children clear of the frame. A resize runs
 * one hook before and one after the base handling, and a change of the panel's own enabled state
 * is passed on to its child widgets.
 */
#pragma once
// The bevelled panel: two bevels with colours of their own, a border, a colour while disabled,
// and resize notifications. Its children are laid out inside the bevels and border.

#include "platform/rtl/Couleur.h"
#include "platform/vcl/TypesGraphiques.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QWidget>

class QPainter;

namespace orv {

// Every value but bvNone adds BevelWidth to the frame's total width.
enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TZubCustomPanel : public QWidget
{
public:
    explicit TZubCustomPanel(QWidget* AParent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor AColor) { Changer(FColor, AColor, false); }
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor AColor) { Changer(FDisabledColor, AColor, false); }
    TColor BevelInnerLightColor() const { return FBevelInnerLightColor; }
    void SetBevelInnerLightColor(TColor AColor) { Changer(FBevelInnerLightColor, AColor, false); }
    TColor BevelInnerShadowColor() const { return FBevelInnerShadowColor; }
    void SetBevelInnerShadowColor(TColor AColor) { Changer(FBevelInnerShadowColor, AColor, false); }
    TColor BevelOuterLightColor() const { return FBevelOuterLightColor; }
    void SetBevelOuterLightColor(TColor AColor) { Changer(FBevelOuterLightColor, AColor, false); }
    TColor BevelOuterShadowColor() const { return FBevelOuterShadowColor; }
    void SetBevelOuterShadowColor(TColor AColor) { Changer(FBevelOuterShadowColor, AColor, false); }
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel ABevel) { Changer(FBevelInner, ABevel, true); }
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel ABevel) { Changer(FBevelOuter, ABevel, true); }
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int AValeur) { Changer(FBevelWidth, AValeur, true); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int AValeur) { Changer(FBorderWidth, AValeur, true); }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle AStyle) { Changer(FBorderStyle, AStyle, true); }
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AAlignment) { Changer(FAlignment, AAlignment, false); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption) { Changer(FCaption, ACaption, false); }
    bool DoublerEtCommercial() const { return FDoublerEtCommercial; }
    void SetDoublerEtCommercial(bool ADoubler) { Changer(FDoublerEtCommercial, ADoubler, false); }
    bool Locked() const { return FLocked; }
    void SetLocked(bool ALocked) { FLocked = ALocked; }
    // BorderWidth, BevelWidth for each bevel present, and 1 with a single border.
    int LargeurBordureTotale() const { return FLargeurBordureTotale; }

    // Either may be left empty. Both run inside resizeEvent, so width() and height() already give
    // the new size, even in OnPreResize.
    TNotifyEventControle OnPreResize, OnPostResize;

protected:
    // The base versions call the handlers above, so an override that skips them silences its
    // event.
    virtual void PreResize();
    virtual void PostResize();
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    // Passing the state on overwrites the children's own: a child disabled separately becomes
    // enabled again when the panel does.
    void changeEvent(QEvent* AEvent) override;

private:
    // AGeometrie must be true for a property that enters the frame's width, otherwise the margins
    // would keep their old value.
    template <class T>
    void Changer(T& AChamp, const T& AValeur, bool AGeometrie)
    {
        if (AChamp == AValeur)
            return;
        AChamp = AValeur;
        if (AGeometrie)
            MAJBordures();
        update();
    }
    void MAJBordures();

    TColor FColor;
    // With clNone, a disabled panel keeps FColor.
    TColor FDisabledColor;
    TColor FBevelInnerLightColor, FBevelInnerShadowColor, FBevelOuterLightColor, FBevelOuterShadowColor;
    TPanelBevel FBevelInner = TPanelBevel::bvNone;
    TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    bool FLocked = false;
    // The panel's own state as last passed to the children. It is compared with WA_ForceDisabled,
    // since isEnabled() also turns false when only a parent is disabled.
    bool FActiveSoiMeme = true;
    // Derived by MAJBordures: a border width of 3, two bevels of 2 and a single border give 3 + 4
    // + 1 = 8. The constructor replaces this 0 with 1, for the default raised outer bevel.
    int FLargeurBordureTotale = 0;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    QString FCaption;
    // When true, the caption is drawn without mnemonic handling and each "&" appears as typed;
    // FCaption itself is not altered.
    bool FDoublerEtCommercial = false;
};

class TZubPanel : public TZubCustomPanel
{
public:
    using TZubCustomPanel::TZubCustomPanel;
};

// A 3D frame AEpaisseur pixels wide inside ARect: the top and left lines in AHaut, the bottom
// and right ones in ABas, which win at the two corners where they meet.
void Frame3D(QPainter& ACanvas, QRect& ARect, const QColor& AHaut, const QColor& ABas, int AEpaisseur);

} // namespace orv
