#include "skin/widgets/KXSkinPanelArrondi.h"

#include <QEvent>

namespace orv {

TKXSkinPanelArrondi::TKXSkinPanelArrondi(QWidget* AParent) : TKXCustomPanelArrondi(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) { AppliquerSkin(ASkinData); });
}

void TKXSkinPanelArrondi::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
    SetColor(jeu.CouleurLight);
    GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
    GetCouleurBordure().SetCouleurInactive(jeu.CouleurFoncee);
}

void TKXSkinPanelArrondi::paintEvent(QPaintEvent* AEvent)
{
    // The skin looked up among the parents on the first paint, as the erasing of the background
    // did.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomPanelArrondi::paintEvent(AEvent);
}

void TKXSkinPanelArrondi::changeEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
    TKXCustomPanelArrondi::changeEvent(AEvent);
}

} // namespace orv
