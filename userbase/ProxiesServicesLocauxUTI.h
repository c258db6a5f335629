#pragma once
// The local proxy list of the user base: every user-base service is reached through it, by the
// program itself and by the network clients it is published to. Its calls carry the base's
// annex data (the simulation mark, the server-side transaction).

#include "tables/file/ListeProxiesServicesInvocables.h"

namespace orv {

class TBaseXiUTI;

class TProxiesServicesLocauxUTI : public TListeProxiesServicesInvocables
{
    ORV_CLASSE(TProxiesServicesLocauxUTI, TListeProxiesServicesInvocables)
public:
    // The proxy-management service first, then the user-base services (assignments, groups,
    // import, users, data servers, secondary servers, their states, online accounts), each
    // registering its proxy here.
    explicit TProxiesServicesLocauxUTI(TBaseXiUTI* ABaseXiUTI);
};

} // namespace orv
