#pragma once
// A skinned panel with paint and resize events, which may pass its enabled state down to the
// controls inside it; and a panel whose painting an event completes.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QWidget>
#include <optional>

namespace orv {

class TKXCustomSkinPanel : public QWidget, public TAvecSkinInformations, public ITransmetteurActivable
{
public:
    explicit TKXCustomSkinPanel(QWidget* AParent = nullptr);

    // True: enabling or disabling the panel (setEnabled) passes the state to its children.
    bool GestionActivation() const { return FGestionActivation; }
    void SetGestionActivation(bool AGestionActivation) { FGestionActivation = AGestionActivation; }
    TNotifyEventControle GetSurActivation() const override { return FTransmetteur.GetSurActivationB(); }
    void SetSurActivation(TNotifyEventControle AEvent) override { FTransmetteur.SetSurActivationB(std::move(AEvent)); }
    void MAJActivationDesDescandants(bool AActivation) override
    {
        FTransmetteur.MAJActivationDesDescandants(AActivation);
    }

    std::optional<TColor> Color() const { return FColor; }
    void SetColor(std::optional<TColor> AColor);

    TNotifyEventControle OnPreResize, OnPostResize, OnPostInitSkinData, OnPaint, OnShowingChanged;

protected:
    // The fill the skin's lightest colour, then OnPostInitSkinData.
    virtual void SurSkinData(TKXbsSkinData* ASkinData);
    virtual void DoPreResize();
    virtual void DoPostResize();

    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    TKXTransmetteurActivation FTransmetteur;
    bool FGestionActivation = false;
    // Whether the panel itself was enabled, apart from its parents: a parent's change is not
    // the panel's to pass on.
    bool FActiveSoiMeme = true;
    std::optional<TColor> FColor;
};

class TKXSkinPanel : public TKXCustomSkinPanel
{
public:
    using TKXCustomSkinPanel::TKXCustomSkinPanel;
};

class TGraphicPanel : public QWidget
{
public:
    using QWidget::QWidget;
    TNotifyEventControle OnPaint;

protected:
    virtual void DoPaint();
    void paintEvent(QPaintEvent* AEvent) override;
};

} // namespace orv
