#pragma once
// A port free on the loopback, for a socket of that kind (SOCK_STREAM, SOCK_DGRAM); 0 when none
// could be had. Nothing listens on it once this returns: a test that needs a closed port uses it
// as it is, one that starts a server hands it over. It is taken below (else above) the range the
// system hands out on its own (connect, bind to port 0): a port from that range is the next
// outgoing connection's of any program on the machine, and once that connection closes it stays
// in TIME_WAIT for a minute, refusing the listener's bind; a desktop run binds its port seconds
// after it was chosen, and busy loopback traffic beside it took it often enough to fail it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <utility>

namespace orv::essai {

// [first, last] of the ports the system gives out on its own.
inline std::pair<int, int> PlagePortsEphemeres()
{
    std::ifstream plage("/proc/sys/net/ipv4/ip_local_port_range");
    int premier = 0, dernier = 0;
    if (!(plage >> premier >> dernier) || premier < 1 || dernier < premier || dernier > 65535)
        return {32768, 60999};
    return {premier, dernier};
}

// Whether a socket of that kind binds the loopback at APort now.
inline bool PortLibreMaintenant(int AType, uint16_t APort)
{
    const int s = ::socket(AF_INET, AType | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(APort);
    const bool libre = ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0;
    ::close(s);
    return libre;
}

inline uint16_t PortLibreBoucleLocale(int AType)
{
    // Clear of the well-known and registered ports most services listen on.
    constexpr int Plancher = 10000;
    const auto [premier, dernier] = PlagePortsEphemeres();
    int bas = Plancher, haut = premier - 1;
    if (haut - bas < 1000) {
        bas = std::max(dernier + 1, Plancher);
        haut = 65535;
    }
    if (haut < bas)
        return 0;
    // A random start, so that runs choosing at the same moment seldom meet.
    std::random_device alea;
    const int etendue = haut - bas + 1;
    const int depart = int(alea() % uint32_t(etendue));
    for (int i = 0; i < etendue; ++i) {
        const auto port = uint16_t(bas + (depart + i) % etendue);
        if (PortLibreMaintenant(AType, port))
            return port;
    }
    return 0;
}

} // namespace orv::essai
