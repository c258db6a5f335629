/*
 * Fills a skinned panel with one colour and reports its resizing, painting and showing through
 * optional events. Skin data arrives through the callback set in the constructor, which sets the
 * fill; a panel still without it searches its parents when painted or reparented. A change of its
 * own enabled state goes down to its descendants when GestionActivation is on.
 */
#include "skin/widgets/KXSkinPanel.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

namespace orv {

TKXCustomSkinPanel::TKXCustomSkinPanel(QWidget* AParent)
    : QWidget(AParent), TAvecSkinInformations(this), FTransmetteur(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) { SurSkinData(ASkinData); });
}

void TKXCustomSkinPanel::SetColor(std::optional<TColor> AColor)
{
    FColor = AColor;
    update();
}

void TKXCustomSkinPanel::SurSkinData(TKXbsSkinData* ASkinData)
{
    // The colour is set first, so a handler of the event can still replace it.
    SetColor(ASkinData->SkinJeuxCouleurs().CouleurLight);
    if (OnPostInitSkinData)
        OnPostInitSkinData(this);
}

void TKXCustomSkinPanel::DoPreResize()
{
    if (OnPreResize)
        OnPreResize(this);
}

void TKXCustomSkinPanel::DoPostResize()
{
    if (OnPostResize)
        OnPostResize(this);
}

void TKXCustomSkinPanel::paintEvent(QPaintEvent*)
{
    KXSkinInformations().InitSiNecessaire();
    {
        // The block ends this painter before OnPaint runs: Qt allows one active painter per
        // widget, and a handler may open its own.
        QPainter p(this);
        if (FColor)
            p.fillRect(rect(), VersQColor(*FColor));
    }
    if (OnPaint)
        OnPaint(this);
}

void TKXCustomSkinPanel::resizeEvent(QResizeEvent* AEvent)
{
    // Qt tells of a size once it is applied: both events come around the panel's own handling.
    DoPreResize();
    QWidget::resizeEvent(AEvent);
    DoPostResize();
}

void TKXCustomSkinPanel::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
    else if (AEvent->type() == QEvent::EnabledChange) {
        // Qt sets WA_ForceDisabled on setEnabled(false) but not when a parent's disabling reaches
        // the panel, so a parent's change leaves soiMeme equal to the stored state and nothing is
        // passed on.
        const bool soiMeme = !testAttribute(Qt::WA_ForceDisabled);
        if (soiMeme != FActiveSoiMeme) {
            FActiveSoiMeme = soiMeme;
            if (FGestionActivation)
                MAJActivationDesDescandants(soiMeme);
        }
    }
}

void TKXCustomSkinPanel::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    if (OnShowingChanged)
        OnShowingChanged(this);
}

void TKXCustomSkinPanel::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    if (OnShowingChanged)
        OnShowingChanged(this);
}

void TGraphicPanel::DoPaint()
{
    if (OnPaint)
        OnPaint(this);
}

void TGraphicPanel::paintEvent(QPaintEvent* AEvent)
{
    QWidget::paintEvent(AEvent);
    DoPaint();
}

} // namespace orv
