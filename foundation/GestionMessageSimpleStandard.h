#pragma once
// The plain message handler: the platform's standard message box, for the programs that run
// without the skinned controls.

#include "foundation/I_GestionMessageSimple.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/vcl/BoiteMessage.h"

namespace orv {

class TGestionMessageSimpleStandard : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TGestionMessageSimpleStandard, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    // AOptionGestion: what GetOptionGestion answers.
    explicit TGestionMessageSimpleStandard(bool AOptionGestion = false) : FOptionGestion(AOptionGestion) {}

    // The box is always freed after use (ALiberer changes nothing); AControle is handed back to
    // its parent when the box closes.
    int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur, QWidget* AControle,
                     TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override;
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override;
    bool GetOptionGestion() override { return FOptionGestion; }

private:
    bool FOptionGestion;
};

// The standard box of a simple message: kinds 0 and 3 a notice (error or information icon) with
// its OK button, 1 a question with the buttons of the set, 4 a box with an OK button, any other
// kind a box with the buttons of the set.
TypeBoiteMessage DecrireBoiteMessageSimple(const QString& ATexte, const QString& ATitre, TypeBoutonsMessage ABoutons,
                                           uint8_t AGenre);

} // namespace orv
