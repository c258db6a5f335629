#pragma once
// A non-blocking UDP socket of our own, watched through the process's epoll set. What the
// network layer relies on stays visible: one datagram per receive with its sender's address, one
// datagram per send (to any address, broadcast included once allowed), and the system's errors
// as WSA codes. No SO_REUSEADDR: a second socket on a port in use must fail with "address in
// use", not share the port unnoticed.

#include "platform/net/BoucleSockets.h"
#include "platform/net/SocketsTcp.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>

namespace orv {

struct TypeEvenementsSocketUdp
{
    // At least one datagram is waiting.
    std::function<void()> SurDonneesDisponibles;
    // A failure the socket itself reports (its pending error), as a WSA code.
    std::function<void(int ACode)> SurErreur;
};

// The UDP socket the network layer sees, the real one or a fake.
class ISocketUdp
{
public:
    virtual ~ISocketUdp() = default;
    virtual void DefinirEvenements(TypeEvenementsSocketUdp AEvenements) = 0;
    // Binds to the stored IPv4 address and port (0: the system chooses); raises ESocketError
    // with the WSA code, leaving the socket closed.
    virtual void Ouvrir(uint32_t AAdresse, uint16_t APort) = 0;
    virtual void Fermer() = 0;
    virtual bool Actif() const = 0;
    // The port bound, in host order; 0 when closed.
    virtual uint16_t Port() const = 0;
    // The stored address bound (INADDR_ANY for every interface).
    virtual uint32_t Adresse() const = 0;
    // Allows sending to a broadcast address (SO_BROADCAST); raises ESocketError.
    virtual void AutoriserDiffusion() = 0;
    // Takes one datagram, at most ATaille bytes of it (the rest of a longer one is lost):
    // its length, or -1 when none is waiting. Raises ESocketError on any other failure.
    virtual int RecevoirDe(void* ABuffer, int ATaille, sockaddr_in& AEmetteur) = 0;
    // Sends one datagram: 0 when it left, else the WSA code of the failure (10035 when the
    // socket would block: the datagram is not sent).
    virtual int EnvoyerA(const void* ABuffer, int ATaille, const sockaddr_in& ADestinataire) = 0;
    // The code of the last failure of this socket, 0 when none.
    virtual int DerniereErreur() const = 0;
};

class TSocketUdp final : public ISocketUdp, private IAbonneBoucleSockets
{
public:
    TSocketUdp() = default;
    ~TSocketUdp() override;
    TSocketUdp(const TSocketUdp&) = delete;
    TSocketUdp& operator=(const TSocketUdp&) = delete;

    void DefinirEvenements(TypeEvenementsSocketUdp AEvenements) override { FEvenements = std::move(AEvenements); }
    void Ouvrir(uint32_t AAdresse, uint16_t APort) override;
    void Fermer() override;
    bool Actif() const override { return FHandle >= 0; }
    uint16_t Port() const override { return FPort; }
    uint32_t Adresse() const override { return FAdresse; }
    void AutoriserDiffusion() override;
    int RecevoirDe(void* ABuffer, int ATaille, sockaddr_in& AEmetteur) override;
    int EnvoyerA(const void* ABuffer, int ATaille, const sockaddr_in& ADestinataire) override;
    int DerniereErreur() const override { return FDerniereErreur; }

private:
    void EvenementSocket(uint32_t AEvenements) override;

    TypeEvenementsSocketUdp FEvenements;
    int FHandle = -1;
    uint64_t FCle = 0;
    uint16_t FPort = 0;
    uint32_t FAdresse = 0;
    int FDerniereErreur = 0;
};

} // namespace orv
