#pragma once
// A port the system has just given out as free on the loopback, for a socket of that kind
// (SOCK_STREAM, SOCK_DGRAM); 0 when none could be had. Nothing listens on it once this returns:
// a test that needs a closed port uses it as it is, one that starts a server hands it over, and
// the small window before that server binds it is the price of not choosing by hand.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace orv::essai {

inline uint16_t PortLibreBoucleLocale(int AType)
{
    const int s = ::socket(AF_INET, AType | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof(adresse);
    uint16_t port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) == 0)
        port = ntohs(adresse.sin_port);
    ::close(s);
    return port;
}

} // namespace orv::essai
