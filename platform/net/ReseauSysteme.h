#pragma once
// What the network layer asks of the system about IPv4 addresses, services and ports: the C
// library's address conversions, the service database, the host name, the addresses of the
// interfaces that are up, and which program holds a port (read from /proc). Every answer is a
// value; nothing is kept between calls.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

// inet_addr of the text: the address as the socket interface stores it (first octet lowest in
// memory), or 0xFFFFFFFF (INADDR_NONE) when the text is not an address.
uint32_t InetAddr(const QByteArray& ATexte);
// inet_ntoa of a stored address.
QString InetNtoa(uint32_t AAdresse);

// The host name; raises EOSError (errno and its text) when the system cannot tell it.
QString NomMachineSysteme();
// The domain the resolver's configuration names ("domain", else the first "search" entry of
// /etc/resolv.conf), empty when none. No look-up is made.
QString DomaineMachineSysteme();

// The port of a service name for a protocol name ("tcp", "udp", or the protocol's number as
// text), in host order; nothing when the service database does not know the pair.
std::optional<uint16_t> PortDeService(const QByteArray& ANom, const QByteArray& AProtocole);

// The stored IPv4 addresses of the interfaces that are up, loopback apart, in the system's
// order. Never the host name's look-up, which answers 127.0.1.1 on some distributions.
std::vector<uint32_t> AdressesIPv4Locales();

enum class TypeProtocolePort { Tcp, Udp };

// The name of the program that holds a local port, found through /proc: the first socket row of
// that port (IPv4 rows first, then IPv6 rows, which hold IPv4 ports too on dual-stack sockets),
// then the process whose descriptors include that socket. Best effort: the processes of other
// users cannot be looked into without privileges, and the answer is then nothing.
std::optional<QString> ProgrammeSurPort(TypeProtocolePort AProtocole, uint16_t APort);

// The number of descriptors the process may hold open (its soft limit); a large number when the
// system sets none.
int LimiteDescripteursProcessus();

struct TypeLimiteDescripteursRelevee
{
    int Avant = 0;
    int Apres = 0;
};
// Raises the process's soft limit of open descriptors to its hard one (at most what the system
// allows a process): a server's connections are descriptors, and the soft limit a session
// starts with is sized for programs that open a few files. The two limits when it changed;
// nothing when the soft limit was already there or the system refused.
std::optional<TypeLimiteDescripteursRelevee> LeverLimiteDescripteursProcessus();

} // namespace orv
