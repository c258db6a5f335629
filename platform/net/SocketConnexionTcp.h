#pragma once
// One outgoing TCP connection of our own, non-blocking, watched through the process's epoll set:
// the connection is asked for and the loop goes on; the owner hears when it is made or failed,
// when bytes can be read, and when it closes. The owner decides how long it waits.
//
// Every event runs on the main thread. A handler may close the socket; it may not free it.

#include "platform/net/BoucleSockets.h"

#include <QByteArray>

#include <netinet/in.h>

#include <cstdint>
#include <functional>

namespace orv {

struct TypeEvenementsConnexionTcp
{
    // The connection is made (0) or failed (a WSA code); after a failure the socket is closed.
    std::function<void(int ACode)> SurConnexion;
    // Bytes wait to be read (Recevoir).
    std::function<void()> SurLecture;
    // The peer closed or the connection broke (0, or a WSA code); the socket is closed.
    std::function<void(int ACode)> SurFermeture;
};

class TSocketConnexionTcp final : private IAbonneBoucleSockets
{
public:
    TSocketConnexionTcp() = default;
    ~TSocketConnexionTcp();
    TSocketConnexionTcp(const TSocketConnexionTcp&) = delete;
    TSocketConnexionTcp& operator=(const TSocketConnexionTcp&) = delete;

    void DefinirEvenements(TypeEvenementsConnexionTcp AEvenements) { FEvenements = std::move(AEvenements); }
    // Asks for the connection; 0 when it is under way (or made), else the WSA code of the failure
    // (the socket stays closed and no event follows).
    int Connecter(const sockaddr_in& ADestinataire);
    // Sends what the socket takes without waiting, the rest when it can take more (in order).
    void Envoyer(const void* ABuffer, int ATaille);
    // The count read, 0 when nothing waits; the end of the connection is told by SurFermeture.
    int Recevoir(void* ABuffer, int ATaille);
    void Fermer();
    bool Ouvert() const { return FHandle >= 0; }
    bool Connecte() const { return FConnecte; }
    // The local end once connected (to tell this process's own connections from others').
    const sockaddr_in& AdresseLocale() const { return FLocale; }

private:
    void EvenementSocket(uint32_t AEvenements) override;
    void Ecrire();
    void Surveiller();
    void Terminer(int ACode, bool AConnexion);

    TypeEvenementsConnexionTcp FEvenements;
    int FHandle = -1;
    uint64_t FCle = 0;
    bool FConnecte = false;
    bool FFermeLecture = false;
    sockaddr_in FLocale{};
    QByteArray FSortie;
};

} // namespace orv
