#pragma once
// The controller's skin manager: skins 0, 1 and 4 with the pictures of the lists and screens.

#include "skin/model/ImplGestionSkin.h"

#include <vector>

namespace orv {

class TGestionSkinOV : public TGestionSkin
{
    ORV_CLASSE(TGestionSkinOV, TGestionSkin)
protected:
    void InitialiserImages() override;
};

// The names skin AIndex (0, 1 or 4) files, in order, and whether each is recoloured at once.
struct TypeImageSkinOV
{
    const char* Nom;
    bool RecolorerDeSuite;
    const char* Ressource; // the picture it comes from when filed under another name
};
std::vector<TypeImageSkinOV> ImagesSkinOV(int AIndex);

// The controller's set-up of its skins: a TGestionSkinOV whose skin 0 takes the "Banquise" set
// and skin 1 the grey one, registered in the extension registry (which releases it at stop).
Ref<IGestionSkin> RecenserGestionSkinOV();

} // namespace orv
