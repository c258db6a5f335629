/*
 * Ties the messaging profiles to the extension dictionary: set-up registers a manager there,
 * publication looks it up to build the service over it, and withdrawal removes it, so set-up must
 * run before publication.
 */
#include "messaging/ProfilsMessagerieControleur.h"

#include "foundation/DictionnaireExtensions.h"
#include "serialisation/PersistanceParametresApplicatif.h"

namespace orv {

void MettreEnPlaceProfilsMessagerie()
{
    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionProfilsMessagerie::IID,
        Ref<IGestionProfilsMessagerie>(CreerRef<TGestionProfilsMessagerie>(GetPersistanceParametresApplicatif())));
}

Ref<IInterface> PublierServiceProfilsMessagerie(TListeProxiesServicesInvocables* AListe,
                                                std::function<bool()> AEstAdministrateur)
{
    const Ref<IGestionProfilsMessagerie> gestion = GetExtensionInterface<IGestionProfilsMessagerie>();
    // A null AListe gives nil as well as a missing manager.
    if (!gestion || !AListe)
        return nullptr;
    return Ref<IInterface>(static_cast<IServiceProfilsMessagerie*>(
        CreerRef<TServiceProfilsMessagerie>(AListe, gestion.get(), std::move(AEstAdministrateur)).get()));
}

void RetirerProfilsMessagerie()
{
    // Withdrawing without an earlier set-up, or twice, does nothing.
    if (TSingletonDictionnaireExtensions::GetExtension(IGestionProfilsMessagerie::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionProfilsMessagerie::IID);
}

} // namespace orv
