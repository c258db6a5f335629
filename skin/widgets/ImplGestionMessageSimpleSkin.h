#pragma once
// The simple-message handler of the graphical modes: every notice, question and error becomes one
// of the skinned message boxes, shown in skin 1 of the skin manager (grey without a manager).
// Boxes holding a caller's control always wait, so that the control is never handed back while
// its box still shows it.

#include "foundation/GestionMessageSimple.h"

namespace orv {

class TGestionMessageSimpleSkin : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TGestionMessageSimpleSkin, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    explicit TGestionMessageSimpleSkin(bool AOption = true) : FOption(AOption) {}

    int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur, QWidget* AControle,
                     TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override;
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override;
    bool GetOptionGestion() override { return FOption; }

private:
    bool FOption;
};

// The graphical set-up: a new stack with the skinned handler alone, registered as
// IPileGestionMessageSimple in place of any other; the queued notices wait until
// AfficherMessagesEnAttente (the start-up notification, once the screens show).
Ref<IPileGestionMessageSimple> RecenserGestionMessageSimpleSkin();
// The stop: the stack leaves the registry.
void RetirerGestionMessageSimpleSkin();

} // namespace orv
