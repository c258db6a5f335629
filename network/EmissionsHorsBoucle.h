#pragma once
// Frames sent by other threads than the loop's: the loop thread builds and ciphers a frame, and
// a standing sender thread gives it to the socket, so that the system's send (on the loopback,
// the peer's whole receive path and its wake-up) is not paid on the one thread every connection
// waits for. Each connection goes to one sender alone, through its own duplicate of the socket's
// descriptor, so its frames leave in the order they were handed in and a descriptor number the
// loop closed and the system gave again never receives a byte meant for the old connection.
//
// What a socket does not take, and everything handed in after it until the loop has queued it,
// comes back to the loop thread (an eventfd in the process's epoll set wakes it), which puts it
// in the connection's pending output; a send that fails comes back the same way. Nothing comes
// back for a frame the socket took whole: the common case costs the loop the hand-off alone (a
// wake-up of the sender when it sleeps), and the peer's wake-up is paid by the sender.
//
// The object belongs to the loop thread. Going away, it lets the senders finish what was handed
// in (sends that never wait), closes the duplicates and runs no sequel afterwards.

#include "network/ReveilBoucle.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TEmissionsHorsBoucle final
{
public:
    // One connection's way to its sender: the duplicate descriptor and what is still on the way.
    class TCanal
    {
    public:
        // Frames handed in whose fate the loop thread has not settled yet.
        int EnVol() const { return FEnVol.load(std::memory_order_acquire); }
        // The bytes of those frames the sender has not handled yet.
        int64_t OctetsEnVol() const { return FOctetsEnVol.load(std::memory_order_acquire); }
        uint64_t NumeroSocket() const { return FNumeroSocket; }

    private:
        friend class TEmissionsHorsBoucle;
        // Taken once, by whoever closes it: its sender behind its frames, or the loop thread when
        // none of them is on the way.
        std::atomic<int> FDescripteur{-1};
        uint64_t FNumeroSocket = 0;
        size_t FVoie = 0;
        std::atomic<int> FEnVol{0};
        std::atomic<int64_t> FOctetsEnVol{0};
        // Sender only: a send came up short, so what follows goes back to the loop too.
        bool FRetenu = false;
        // Loop thread only: the close is handed in.
        bool FFerme = false;
    };

    // What came back for one frame: the bytes the socket did not take and, when the send failed,
    // the system's error (0 when it would only have waited). ATaille is what was tried.
    using TSurRetour = std::function<void(uint64_t ANumeroSocket, const QByteArray& AReste, int ATaille, int AErreur)>;

    // AVoies sender threads (at least one), started at once and kept until destruction.
    TEmissionsHorsBoucle(int AVoies, TSurRetour ASurRetour);
    ~TEmissionsHorsBoucle();
    TEmissionsHorsBoucle(const TEmissionsHorsBoucle&) = delete;
    TEmissionsHorsBoucle& operator=(const TEmissionsHorsBoucle&) = delete;

    // A channel over a duplicate of ADescripteur (the socket keeps its own); nil when the
    // system gives no duplicate (out of descriptors): the caller then sends itself.
    std::shared_ptr<TCanal> Ouvrir(int ADescripteur, uint64_t ANumeroSocket);
    // AOctets to the channel's socket after what was handed in before.
    void Envoyer(const std::shared_ptr<TCanal>& ACanal, QByteArray AOctets);
    // The duplicate closed after the frames handed in before; nothing is sent on it afterwards.
    void Fermer(const std::shared_ptr<TCanal>& ACanal);
    // A socket's own descriptor, already out of the socket set, closed by a sender: the last
    // close of a connection costs the peer's side of the teardown, which nobody waits for.
    // ACanal: that socket's channel, whose sender then takes it (nil: any sender).
    void FermerDescripteur(int AHandle, const std::shared_ptr<TCanal>& ACanal = nullptr);
    int NombreVoies() const { return int(FVoies.size()); }
    // Frames handed in so far (tests, benchmarks).
    uint64_t EnvoisConfies() const { return FConfies; }
    // Descriptors handed in to be closed so far (tests).
    uint64_t FermeturesConfiees() const { return FFermeturesConfiees; }
    // The descriptors the senders hold now: the channels' duplicates and the sockets' own
    // handed in to be closed, until a sender has closed them. The server counts them with its
    // sockets against its limit.
    int DescripteursTenus() const { return FDescripteursTenus.load(std::memory_order_acquire); }
    // The closes handed in that no sender has taken yet and nothing waits for, made here and now
    // (loop thread); answers how many: the sockets' own descriptors, whose order behind the
    // frames does not matter (a channel sends on its duplicate), and the duplicates none of
    // whose frames was queued or being sent when their close was handed in. Each lane keeps them
    // apart from its frames: a server at its limit asks this for every newcomer, and a walk of
    // the frames queued for everyone else cost each newcomer what the others were sent.
    int FermerDescripteursEnAttente();
    // The entries the loop thread looked at to find those closes so far (tests).
    uint64_t FermeturesExaminees() const { return FFermeturesExaminees; }
    // While held, the senders take nothing handed in (tests: a sender behind on a busy machine).
    // Terminer lets them go.
    void Retenir(bool ARetenir);
    // Runs the sequels of what came back so far; answers how many.
    int ExecuterRetours();
    // Waits until the senders have handled everything handed in, then runs the sequels (tests);
    // senders held are let go first.
    void Terminer();

private:
    struct TypeTache
    {
        std::shared_ptr<TCanal> Canal;
        QByteArray Octets;
        bool Premiere = false;
        bool Fermeture = false;
    };
    struct TypeRetour
    {
        std::shared_ptr<TCanal> Canal;
        QByteArray Reste;
        int Taille = 0;
        int Erreur = 0;
    };
    struct TypeVoie
    {
        std::mutex Verrou;
        std::condition_variable Arrivee;
        std::condition_variable Vide;
        std::deque<TypeTache> Attente;
        // Descriptors to close whose order behind the frames does not matter, taken first.
        std::vector<int> Fermetures;
        bool Endormie = false;
        // Loop thread only: its wake-up waits for the pass's end.
        bool ReveilDiffere = false;
        bool Active = false;
        bool Arret = false;
        std::thread Thread;
    };

    void Boucle(TypeVoie& AVoie);
    void Reveiller();
    void Traiter(TypeTache& ATache);
    void Confier(TypeVoie& AVoie, TypeTache ATache);
    void ConfierFermeture(TypeVoie& AVoie, int ADescripteur);
    // Under the lane's lock: hands it in and answers whether the sender must be woken now.
    bool Deposer(TypeVoie& AVoie);

    TSurRetour FSurRetour;
    std::vector<std::unique_ptr<TypeVoie>> FVoies;
    std::mutex FVerrouRetours;
    std::vector<TypeRetour> FRetours;
    std::unique_ptr<TReveilBoucle> FReveil;
    // Loop thread only. A sleeping sender given a frame while other events of the same pass
    // wait is woken once, at the pass's end, for all it got meanwhile.
    std::vector<TypeVoie*> FAReveiller;
    std::function<void()> FFinDePassage;
    size_t FProchaineVoie = 0;
    // Guarded by each lane's lock, read by its sender.
    std::atomic<bool> FRetenues{false};
    uint64_t FConfies = 0;
    uint64_t FFermeturesConfiees = 0;
    uint64_t FFermeturesExaminees = 0;
    std::shared_ptr<std::atomic<int>> FDescripteursTenusPartage = std::make_shared<std::atomic<int>>(0);
    std::atomic<int>& FDescripteursTenus = *FDescripteursTenusPartage;
};

} // namespace orv
