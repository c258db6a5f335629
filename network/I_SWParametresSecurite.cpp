/*
 * Enters the security interface's type information in the register of invokable interfaces, and
 * withdraws it at the end.
 */
#include "network/I_SWParametresSecurite.h"

namespace orv {

void InitialiserUniteI_SWParametresSecurite()
{
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<ISWParametresSecurite>>());
}

void FinaliserUniteI_SWParametresSecurite()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<ISWParametresSecurite>>());
}

} // namespace orv
