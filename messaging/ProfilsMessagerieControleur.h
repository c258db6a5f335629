#pragma once
// How the controller program carries the messaging profiles: made at set-up over the
// application parameter file and registered as an extension, published at launch under the
// applicative interlocutor, released at stop. The program hands these to the controller, which
// lies below this library.

#include "messaging/ServiceProfilsMessagerie.h"

namespace orv {

// A manager over the registered parameter persistence, registered under IGestionProfilsMessagerie.
void MettreEnPlaceProfilsMessagerie();
// The service over the registered manager, its proxy added to AListe; AEstAdministrateur tells
// who gets the passwords and may change the profiles. Nil when no manager is registered.
Ref<IInterface> PublierServiceProfilsMessagerie(TListeProxiesServicesInvocables* AListe,
                                                std::function<bool()> AEstAdministrateur);
void RetirerProfilsMessagerie();

} // namespace orv
