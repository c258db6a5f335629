#pragma once
// What a base that publishes itself asks of the network party that serves it: take or drop the
// base's local service proxies, and take the base's serialisation context (or none), so that
// network clients can call the base's services. The network layer's interlocutor implements it.

#include "platform/com/Interface.h"

namespace orv {

class TListeProxiesServicesInvocables;
struct IContexteSerialisation;

struct IInterlocuteurPublication : IInterface
{
    static constexpr TGUID IID = "{6FD128D8-A384-4E34-B1C9-BCFE645D0FA5}"_guid;
    virtual void AjouterListeProxies(TListeProxiesServicesInvocables* AListe) = 0;
    virtual void SupprimerListeProxies(TListeProxiesServicesInvocables* AListe) = 0;
    // Nil clears it.
    virtual void SetContexteSerialisation(IContexteSerialisation* AContexte) = 0;

protected:
    ~IInterlocuteurPublication() = default;
};

} // namespace orv
