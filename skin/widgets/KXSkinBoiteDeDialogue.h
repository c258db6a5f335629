#pragma once
// The skinned dialog: its colours, its border and its title band from the skin data ("Violette"
// until it has some), the band shown active while the dialog is the active window.

#include "skin/widgets/KXBoiteDeDialogue.h"

namespace orv {

class TKXCustomSkinBoiteDeDialogue : public TKXBoiteDeDialogueGenerale
{
public:
    explicit TKXCustomSkinBoiteDeDialogue(QWidget* AOwner = nullptr);
    TKXCustomSkinBoiteDeDialogue(QWidget* AOwner, TKXBDBoutons ABoutons, const QString& ACaption,
                                 const TClasseCadre& AClassOfCadre, TKXbsSkinData* ASkinData);

    TKXSkinPanelTitreDlg* BarreDeTitreSkin() const;
    // The skin's colours: the dialog its lightest, the border its dark one; the row is placed
    // again (buttons touch once skinned).
    void AppliquerSkin(TKXbsSkinData* ASkinData);

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void InitialiserSkin(TKXbsSkinData* ASkinData);
};

class TKXSkinBoiteDeDialogue : public TKXCustomSkinBoiteDeDialogue
{
public:
    using TKXCustomSkinBoiteDeDialogue::TKXCustomSkinBoiteDeDialogue;
};

} // namespace orv
