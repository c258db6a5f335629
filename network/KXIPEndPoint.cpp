#include "network/KXIPEndPoint.h"

#include "serialisation/ChampsPersistants.h"

#include <bit>

namespace orv {

TIPEndPoint::TIPEndPoint(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation), FAddress(Creer<TIPAddress>(0)) {}

TIPEndPoint::TIPEndPoint(const TIPAddress& AAdresse, int32_t APort, bool AAutoLiberation)
    : TObjetSerialisable(AAutoLiberation), FAddress(Creer<TIPAddress>(AAdresse.Address())), FPort(APort)
{}

QString TIPEndPoint::ToString() const
{
    return FAddress->ToString() + QLatin1Char(':') + QString::number(FPort);
}

sockaddr_in TIPEndPoint::GetSockAddr() const
{
    sockaddr_in adresse{};
    adresse.sin_family = sa_family_t(FAddress->AddressFamily());
    adresse.sin_port = TIPAddress::HostToNetworkOrder(uint16_t(FPort));
    adresse.sin_addr.s_addr = std::bit_cast<uint32_t>(FAddress->Address());
    return adresse;
}

void TIPEndPoint::TransfererChamps(TChampsPersistants& AChamps)
{
    TObjetSerialisable::TransfererChamps(AChamps);
    // Read into locals and kept only once whole, so that a short read leaves the end point as it was.
    int32_t adresse = FAddress->Address();
    bool complet = AChamps.Champ(QStringLiteral("Address"), adresse);
    // Every address read is an IPv4 one, so its port follows.
    // A SmallInt moves the same two bytes as a Word; the value in between is only a carrier.
    int16_t port = std::bit_cast<int16_t>(TIPAddress::HostToNetworkOrder(uint16_t(FPort)));
    if (FAddress->AddressFamily() == AF_INET_IPV4 || AChamps.EnLecture())
        complet = AChamps.Champ(QStringLiteral("Port"), port) && complet;
    if (AChamps.EnLecture() && complet) {
        FAddress.reset(Creer<TIPAddress>(adresse));
        FPort = TIPAddress::NetworkToHostOrder(std::bit_cast<uint16_t>(port));
    }
}

void InitialiserUniteKXIPEndPoint()
{
    // Read back from a frame by its class name.
    TObjetSerialisable::GetMetaInfoClasse(TIPEndPoint::Classe());
}

} // namespace orv
