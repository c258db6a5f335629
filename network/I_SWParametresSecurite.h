#pragma once
// The security port type of the remote administration's web service: the operations a remote
// administrator calls on the server's client/server security. The web service implements it
// over the published IAdminParametresSecuriteClientServeur, on the main thread; its text goes
// through TParametreSecuriteClientServeur::FiltrerContreInjection before it is applied.
// Listed among the invokable interfaces at start-up, so that the web service finds it by GUID.

#include "platform/rtti/InterfaceInvocable.h"

#include <QString>

namespace orv {

#define ORV_METHODES_ISWParametresSecurite(METHODE)                                                                    \
    METHODE(ccStdCall, QString, GetParametres)                                                                         \
    METHODE(ccStdCall, QString, GetInfosSurveillance)                                                                  \
    METHODE(ccStdCall, void, Initialiser, (valeur, QString, ADonnees))                                                 \
    METHODE(ccStdCall, void, EffacerBlackList)                                                                         \
    METHODE(ccStdCall, bool, GetModePasDeBlacklistage)                                                                 \
    METHODE(ccStdCall, void, SetModePasDeBlacklistage, (valeur, bool, AValeur))                                        \
    METHODE(ccStdCall, bool, GetModeBlacklistageMachine)                                                               \
    METHODE(ccStdCall, void, SetModeBlacklistageMachine, (valeur, bool, AValeur))
struct ISWParametresSecurite : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWParametresSecurite, IInvokable, "{5E5BD772-4826-489F-9FEB-3EB949BB6849}")
};

void InitialiserUniteI_SWParametresSecurite();
void FinaliserUniteI_SWParametresSecurite();

} // namespace orv
