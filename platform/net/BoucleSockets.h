#pragma once
// The one epoll set of the process's sockets. Qt's main loop watches it through a single socket
// notifier on the epoll descriptor, so a wake-up costs one look at the ready sockets, whatever
// their number. Main thread only.

#include <QPointer>

#include <cstdint>
#include <unordered_map>

class QSocketNotifier;

namespace orv {

// Whoever a ready descriptor is handed to.
class IAbonneBoucleSockets
{
public:
    // AEvenements: the epoll bits that were ready.
    virtual void EvenementSocket(uint32_t AEvenements) = 0;

protected:
    ~IAbonneBoucleSockets() = default;
};

class TBoucleSockets final
{
public:
    static TBoucleSockets& Instance();
    ~TBoucleSockets();
    TBoucleSockets(const TBoucleSockets&) = delete;
    TBoucleSockets& operator=(const TBoucleSockets&) = delete;

    // Watches the descriptor (level-triggered); answers the key of the watch. Raises EOSError.
    uint64_t Ajouter(int AHandle, uint32_t AEvenements, IAbonneBoucleSockets& AAbonne);
    void Modifier(uint64_t ACle, uint32_t AEvenements);
    // Forgets the watch; a ready event of it not handled yet is dropped. Before the close.
    void Retirer(uint64_t ACle);
    int NombreAbonnes() const { return int(FAbonnes.size()); }

    // Waits at most ADelaiMs (0: not at all) for ready descriptors and hands each to its
    // subscriber; answers how many were handed. The notifier runs it with 0; tests that have no
    // event loop of their own call it directly.
    int Traiter(int ADelaiMs);

private:
    TBoucleSockets();
    void CreerNotificateur();

    struct TypeAbonne
    {
        int Handle;
        IAbonneBoucleSockets* Abonne;
    };

    int FEpoll = -1;
    uint64_t FProchaineCle = 1;
    std::unordered_map<uint64_t, TypeAbonne> FAbonnes;
    // A child of the application object: it goes with the application, whichever ends first.
    QPointer<QSocketNotifier> FNotificateur;
};

} // namespace orv
