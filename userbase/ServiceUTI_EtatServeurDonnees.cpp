/*
 * Records the data-server state interface in the registry of invokable interfaces, with a matching
 * call to remove it.
 */
#include "userbase/ServiceUTI_EtatServeurDonnees.h"

namespace orv {

void InitialiserUniteServiceUTI_EtatServeurDonnees()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceEtatServeurDonnees>>());
}

void FinaliserUniteServiceUTI_EtatServeurDonnees()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceEtatServeurDonnees>>());
}

} // namespace orv
