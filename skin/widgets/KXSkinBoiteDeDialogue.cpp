/*
 * Colours a dialog from skin data, given at construction or delivered later through a callback;
 * both ways end in AppliquerSkin. The title band is made by a function handed to the base
 * constructor. Activation changes are passed on to that band.
 */
#include "skin/widgets/KXSkinBoiteDeDialogue.h"

namespace orv {

namespace {

// Passed to the base constructor as the maker of the title band, which is why BarreDeTitreSkin can
// find a TKXSkinPanelTitreDlg later.
TKXCustomPanelTitre* TitreSkin(QWidget* ADialogue)
{
    auto* titre = new TKXSkinPanelTitreDlg(ADialogue);
    QFont f = titre->font();
    f.setPointSize(9);
    titre->setFont(f);
    return titre;
}

} // namespace

TKXCustomSkinBoiteDeDialogue::TKXCustomSkinBoiteDeDialogue(QWidget* AOwner)
    : TKXCustomSkinBoiteDeDialogue(AOwner, {}, QString(), {}, nullptr)
{}

TKXCustomSkinBoiteDeDialogue::TKXCustomSkinBoiteDeDialogue(QWidget* AOwner, TKXBDBoutons ABoutons,
                                                           const QString& ACaption, const TClasseCadre& AClassOfCadre,
                                                           TKXbsSkinData* ASkinData)
    : TKXBoiteDeDialogueGenerale(AOwner, ABoutons, ACaption, AClassOfCadre, QImage(), ASkinData, TitreSkin)
{
    InitialiserSkin(ASkinData);
}

void TKXCustomSkinBoiteDeDialogue::InitialiserSkin(TKXbsSkinData* ASkinData)
{
    KXSkinInformations().SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { AppliquerSkin(ASkin); });
    if (ASkinData != nullptr)
        AppliquerSkin(ASkinData);
}

TKXSkinPanelTitreDlg* TKXCustomSkinBoiteDeDialogue::BarreDeTitreSkin() const
{
    // Null when the band is missing or of another class; callers test for it.
    return dynamic_cast<TKXSkinPanelTitreDlg*>(BarreDeTitre());
}

void TKXCustomSkinBoiteDeDialogue::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    if (ASkinData != nullptr) {
        const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
        SetColor(j.CouleurLight);
        GetCouleurBordure().SetCouleurActive(j.CouleurFoncee);
        if (TKXSkinPanelTitreDlg* titre = BarreDeTitreSkin())
            titre->SetKXSkinData(ASkinData);
    }
    // Runs even without skin data, so the row and the painting are refreshed in both cases.
    DisposerRangee();
    update();
}

void TKXCustomSkinBoiteDeDialogue::changeEvent(QEvent* AEvent)
{
    TKXBoiteDeDialogueGenerale::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange)
        if (TKXSkinPanelTitreDlg* titre = BarreDeTitreSkin(); titre != nullptr && titre->Active() != isActiveWindow()) {
            // Reached when the band's state differs from the window's, which avoids needless
            // repaints.
            titre->SetActive(isActiveWindow());
            update();
        }
}

} // namespace orv
