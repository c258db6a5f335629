/*
 * Registers the import interface's type information with the registry of invokable interfaces, and
 * withdraws it when the unit is finalised.
 */
#include "userbase/ServiceUTI_ImportBaseUtilisateurs.h"

namespace orv {

void InitialiserUniteServiceUTI_ImportBaseUtilisateurs()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceImportBaseUtilisateurs>>());
}

void FinaliserUniteServiceUTI_ImportBaseUtilisateurs()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceImportBaseUtilisateurs>>());
}

} // namespace orv
