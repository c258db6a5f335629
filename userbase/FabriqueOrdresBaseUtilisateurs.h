#pragma once
// Which of the user base's orders a connection may have made from its frames, for the
// endpoints that list their classes (network/FabriqueOrdresReseau.h). States are the caller's
// own numbers, passed as a mask.
//
// On the controller: the commands that report a loaded or unloaded base come only from
// programs of a server kind, those that fetch the base or its file from these and from clients
// (whom the commands answer only when an administrator is logged in); change orders are never
// made from a frame (the controller's base is the reference). On a program that keeps a copy of the base:
// change orders come only from the controller.

#include "network/FabriqueOrdresReseau.h"

namespace orv {

// The mask of the server kinds: the kinds every base command may come from.
uint32_t MasqueGenresServeurBU();

void AutoriserCommandesBaseUtilisateurs(TFabriqueOrdresReseau& AFabrique, uint32_t AEtats);
void AutoriserOrdresModificationBaseUtilisateurs(TFabriqueOrdresReseau& AFabrique, uint32_t AEtats);

} // namespace orv
