/*
 * Paints a frame's background from its skin and passes the frame's life events to optional
 * handlers. The skin arrives through SurSkinData, either from the data given at construction or
 * from a lookup when the frame has or gets a parent.
 */
#include "skin/widgets/KXSkinFrame.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QEvent>
#include <QPalette>

namespace orv {

TKXSkinFrame::TKXSkinFrame(QWidget* AParent, TKXbsSkinData* ASkinData, const TFrameEvent& ASurCreation)
    : TKXFrame(AParent), TAvecSkinInformations(this)
{
    // Registered before any skin is set or looked up, so that the first one already reaches
    // SurSkinData.
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { SurSkinData(ASkin); });
    if (ASkinData != nullptr)
        SetKXSkinData(ASkinData);
    else if (AParent != nullptr)
        KXSkinInformations().InitSiNecessaire();
    if (ASurCreation)
        ASurCreation(*this);
}

TKXSkinFrame::~TKXSkinFrame()
{
    // Runs before the base destructors, so the handler still finds the child widgets alive.
    if (OnDestroy)
        OnDestroy(*this);
}

void TKXSkinFrame::SurSkinData(TKXbsSkinData* ASkinData)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VersQColor(ASkinData->SkinJeuxCouleurs().CouleurLight));
    setPalette(palette);
    setAutoFillBackground(true);
    if (OnPostInitSkinData)
        OnPostInitSkinData(this);
}

void TKXSkinFrame::Loaded()
{
    if (OnLoaded)
        OnLoaded(*this);
}

void TKXSkinFrame::changeEvent(QEvent* AEvent)
{
    TKXFrame::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

void TKXSkinFrame::showEvent(QShowEvent* AEvent)
{
    TKXFrame::showEvent(AEvent);
    if (OnShowingChanged)
        OnShowingChanged(*this);
}

void TKXSkinFrame::hideEvent(QHideEvent* AEvent)
{
    TKXFrame::hideEvent(AEvent);
    if (OnShowingChanged)
        OnShowingChanged(*this);
}

} // namespace orv
