#pragma once
// The frames the screens are assembled from: a container built in code (no form resource
// stands behind it), embedded in a form or another frame; the skinned frame takes its
// background from the skin and tells of its creation, destruction, loading and visibility.

#include "platform/rtl/Couleur.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

#include <QWidget>

namespace orv {

class TKXCustomFrame : public QWidget
{
public:
    explicit TKXCustomFrame(QWidget* AParent = nullptr);
    // Frames are built in code: none loads a resource, and each starts at 320 x 240.
    virtual bool ChargerRessource() { return false; }
};

class TKXFrame : public TKXCustomFrame
{
public:
    using TKXCustomFrame::TKXCustomFrame;
};

class TKXSkinFrame : public TKXFrame, public TAvecSkinInformations
{
public:
    using TFrameEvent = std::function<void(TKXSkinFrame&)>;
    // With skin data, the frame has its colours before ASurCreation runs; without, it looks its
    // skin up when it is parented.
    explicit TKXSkinFrame(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr,
                          const TFrameEvent& ASurCreation = {});
    ~TKXSkinFrame() override;

    TFrameEvent OnDestroy, OnLoaded, OnShowingChanged;
    TNotifyEvent OnPostInitSkinData;
    // The end of the frame's building by its screen.
    void Loaded();

protected:
    void changeEvent(QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void SurSkinData(TKXbsSkinData* ASkinData);
};

} // namespace orv
