#pragma once
// STAND-IN for the network layer's list of invocable-service proxies of a base, keyed by
// service GUID. Until the network layer exists, a database owns these lists, hands one to its
// in-memory base and to the interlocutor that publishes it, and empties them when the base is
// unloaded; nothing else is asked of them here. The network layer replaces this class whole.

#include "platform/rtl/Object.h"

namespace orv {

class TListeProxiesServicesInvocables : public TObject
{
    ORV_CLASSE(TListeProxiesServicesInvocables, TObject)
public:
    // Forgets every proxy.
    void Vider() {}
};

} // namespace orv
