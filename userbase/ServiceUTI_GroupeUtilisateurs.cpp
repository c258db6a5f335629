/*
 * Puts the group interface into the registry of invokable interfaces when initialised and removes
 * it when finalised.
 */
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"

namespace orv {

void InitialiserUniteServiceUTI_GroupeUtilisateurs()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceGroupeUtilisateurs>>());
}

void FinaliserUniteServiceUTI_GroupeUtilisateurs()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceGroupeUtilisateurs>>());
}

} // namespace orv
