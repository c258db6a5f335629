#pragma once
// An IPv4 address and a port, as the network layer sends them: the stored address, then the
// port in network order.

#include "network/KXIPAddress.h"
#include "serialisation/Serialisation.h"

#include <netinet/in.h>

namespace orv {

class TIPEndPoint : public TObjetSerialisable
{
    ORV_CLASSE(TIPEndPoint, TObjetSerialisable)
public:
    // The virtual constructor: 0.0.0.0, port 0.
    explicit TIPEndPoint(bool AAutoLiberation);
    // The address is copied.
    TIPEndPoint(const TIPAddress& AAdresse, int32_t APort, bool AAutoLiberation = false);

    const TIPAddress& Address() const { return *FAddress; }
    int32_t Port() const { return FPort; }

    // "address:port".
    QString ToString() const;
    sockaddr_in GetSockAddr() const;
    int32_t GetFamilleAdresse() const { return FAddress->AddressFamily(); }

    // The stored address as a LongInt, then, for an IPv4 address, the port in network order as
    // a Word: its two bytes come most significant first in the little-endian stream.
    void TransfererChamps(TChampsPersistants& AChamps) override;

private:
    TObjetPossede<TIPAddress> FAddress;
    int32_t FPort = 0;
};

void InitialiserUniteKXIPEndPoint();

} // namespace orv
