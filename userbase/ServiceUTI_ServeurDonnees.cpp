/*
 * Lists the data-server interface among the invokable interfaces at initialisation and strikes it
 * off at finalisation.
 */
#include "userbase/ServiceUTI_ServeurDonnees.h"

namespace orv {

void InitialiserUniteServiceUTI_ServeurDonnees()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceServeurDonnees>>());
}

void FinaliserUniteServiceUTI_ServeurDonnees()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceServeurDonnees>>());
}

} // namespace orv
