/*
 * Enters the secondary-server state interface in the registry of invokable interfaces and removes
 * it through the same type information.
 */
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"

namespace orv {

void InitialiserUniteServiceUTI_EtatServeurSecondaire()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceEtatServeurSecondaire>>());
}

void FinaliserUniteServiceUTI_EtatServeurSecondaire()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceEtatServeurSecondaire>>());
}

} // namespace orv
