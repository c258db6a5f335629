/*
 * Adds the type information of the user service's interface reference to the invocable interfaces'
 * registry, and removes it again.
 */
#include "userbase/ServiceUTI_Utilisateur.h"

namespace orv {

void InitialiserUniteServiceUTI_Utilisateur()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceUtilisateur>>());
}

void FinaliserUniteServiceUTI_Utilisateur()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceUtilisateur>>());
}

} // namespace orv
