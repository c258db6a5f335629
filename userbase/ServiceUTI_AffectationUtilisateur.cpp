/*
 * Makes the assignment interface known to the registry of invokable interfaces, and takes it out
 * again when the unit is finalised.
 */
#include "userbase/ServiceUTI_AffectationUtilisateur.h"

namespace orv {

void InitialiserUniteServiceUTI_AffectationUtilisateur()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceAffectationUtilisateur>>());
}

void FinaliserUniteServiceUTI_AffectationUtilisateur()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceAffectationUtilisateur>>());
}

} // namespace orv
