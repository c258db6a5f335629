/*
 * Adds the type information of the secondary-server service's interface reference to the registry
 * of invocable interfaces, and takes it out again.
 */
#include "userbase/ServiceUTI_ServeurSecondaire.h"

namespace orv {

void InitialiserUniteServiceUTI_ServeurSecondaire()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceServeurSecondaire>>());
}

void FinaliserUniteServiceUTI_ServeurSecondaire()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceServeurSecondaire>>());
}

} // namespace orv
