/*
 * Adds the online-account interface to the registry of invokable interfaces at start-up and
 * withdraws it at the end.
 */
#include "userbase/ServiceCP_Orpheal.h"

namespace orv {

void InitialiserUniteServiceCP_Orpheal()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceOrpheal>>());
}

void FinaliserUniteServiceCP_Orpheal()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceOrpheal>>());
}

} // namespace orv
