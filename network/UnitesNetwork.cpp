/*
 * Lists the units of the network library with their initialisation and finalisation functions, and
 * hands that list out as one table. A null entry means the unit has nothing to do at that stage.
 * The two lambdas release state shared by a whole class: the network trace and the cache of logins
 * and passwords.
 */
#include "network/ChiffrementClientServeur.h"
#include "network/I_SWParametresSecurite.h"
#include "network/Interlocuteur.h"
#include "network/KXIPEndPoint.h"
#include "network/OrdreInvocationService.h"
#include "network/OrdreReseau.h"
#include "network/ProxyServiceInvocable.h"
#include "network/VclCommIp.h"
#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"network", nullptr, nullptr},
    {"KXIPEndPoint", InitialiserUniteKXIPEndPoint, nullptr},
    {"I_SWParametresSecurite", InitialiserUniteI_SWParametresSecurite, FinaliserUniteI_SWParametresSecurite},
    {"OrdreReseau", InitialiserUniteOrdreReseau, nullptr},
    {"ProxyServiceInvocable", InitialiserUniteProxyServiceInvocable, FinaliserUniteProxyServiceInvocable},
    {"OrdreInvocationService", InitialiserUniteOrdreInvocationService, nullptr},
    {"Interlocuteur", InitialiserUniteInterlocuteur, FinaliserUniteInterlocuteur},
    {"VclCommIp", nullptr, [] { TCommunicationIp::LibererTraceReseau(); }},
    {"VclCommUdp", nullptr, nullptr},
    {"ChiffrementClientServeur", nullptr, [] { TChiffreurClientServeur::ViderCacheLoginsMotsDePasse(); }},
};
} // namespace

const TableUnites& TableUnites_network()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The count is computed from the array, so an appended row is included without
    // another change.
    static const TableUnites table{"network", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
