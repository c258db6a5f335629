#pragma once
// The skinned frame, base of the screens' frames: its background the skin's lightest colour,
// and events for its creation, destruction, loading and visibility.

#include "skin/widgets/KXFrame.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/KXTransmetteurActivation.h"

namespace orv {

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
    TNotifyEventControle OnPostInitSkinData;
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
