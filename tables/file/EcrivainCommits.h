#pragma once
// The thread that pushes committed appends to the disk while the loop thread goes on serving.
//
// The loop thread appends a commit's bytes to its file itself (a write to the system's cache)
// and asks for their push with Demander, which answers a ticket; the writer takes every request
// made while its last data sync ran and makes one sync per file for all of them, so that changes
// arriving during a sync share the next one. Tickets are numbered in the order they were asked
// for and are done in that order: a ticket done means every earlier one is done too (pushed, or
// failed). Only the loop thread asks and waits; the writer touches nothing but the descriptors
// it is given, which the file's owner keeps open until its tickets are done (TFichierNetBase
// waits for them before it closes or replaces its file).
//
// It also takes the steps of a compaction's switch that would hold the loop on the disk: the
// new file's sync is an ordinary request, the flush of its folder after the rename one of its
// own (DemanderDossier), done before any ticket asked later, and the close of the file renamed
// over, which frees its blocks, is left to it (Fermer).
//
// A commit made while a TPorteeCommitsDifferes is current does not wait: its ticket is noted in
// the scope, and whoever opened the scope holds what depends on the change (the answer and what
// is told to the other connections) until the ticket is done; the writer then calls the wake-ups
// given with AjouterReveil. Any other commit waits for its push as before.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace orv {

class TEcrivainCommits final
{
public:
    static TEcrivainCommits& Instance();
    TEcrivainCommits() = default;
    ~TEcrivainCommits();
    TEcrivainCommits(const TEcrivainCommits&) = delete;
    TEcrivainCommits& operator=(const TEcrivainCommits&) = delete;

    // A data sync of everything written to AHandle so far; answers its ticket (never 0).
    uint64_t Demander(int AHandle);
    // A sync of a folder through its descriptor (what makes a rename in it durable), which the
    // writer then closes: the descriptor is the writer's from this call. Answers its ticket.
    uint64_t DemanderDossier(int AHandleDossier);
    // Closes a descriptor once the requests made before are done: it is the writer's from this
    // call. Answers its ticket, whose code is always 0.
    uint64_t Fermer(int AHandle);
    // Waits until ATicket is done: 0 when its sync succeeded, the system's code otherwise.
    int Attendre(uint64_t ATicket);
    // The last ticket done: every ticket up to it is.
    uint64_t Faits() const;
    bool EstFait(uint64_t ATicket) const { return ATicket <= Faits(); }
    // The system's code of a done ticket's failed sync; 0 when it succeeded.
    int Echec(uint64_t ATicket) const;
    // Data syncs made so far (benchmarks, tests); folder syncs are not counted.
    uint64_t Synchronisations() const;

    // Called on the writer's thread after each group of tickets is done; answers a number for
    // RetirerReveil, which returns only once no call of it runs.
    uint64_t AjouterReveil(std::function<void()> AReveil);
    void RetirerReveil(uint64_t ANumero);

private:
    enum class TypeDemande : uint8_t { Donnees, Dossier, Fermeture };
    struct TypeRequete
    {
        uint64_t Ticket;
        int Handle;
        TypeDemande Genre;
    };
    uint64_t Enfiler(int AHandle, TypeDemande AGenre);
    void Boucle();
    // Under FVerrou.
    int CodeEchec(uint64_t ATicket) const;

    mutable std::mutex FVerrou;
    std::condition_variable FDemande;
    std::condition_variable FFait;
    std::vector<TypeRequete> FAttente;
    uint64_t FDernier = 0;
    uint64_t FFaits = 0;
    uint64_t FSynchronisations = 0;
    // Tickets whose sync failed, as ranges [first, last] with the system's code.
    struct TypeEchec
    {
        uint64_t Premier;
        uint64_t Dernier;
        int Code;
    };
    std::vector<TypeEchec> FEchecs;
    std::vector<std::pair<uint64_t, std::function<void()>>> FReveils;
    uint64_t FNumeroReveil = 0;
    // Held while the wake-ups run, so that one removed is never called afterwards.
    std::mutex FVerrouReveils;
    bool FArret = false;
    std::thread FThread;
    // The process the thread was started in.
    int FProcessus = 0;
};

// While one is current on the loop thread, the commits made do not wait for their push to the
// disk (see above); scopes nest, the innermost taking the tickets.
class TPorteeCommitsDifferes final
{
public:
    TPorteeCommitsDifferes();
    ~TPorteeCommitsDifferes();
    TPorteeCommitsDifferes(const TPorteeCommitsDifferes&) = delete;
    TPorteeCommitsDifferes& operator=(const TPorteeCommitsDifferes&) = delete;

    static TPorteeCommitsDifferes* Courante();
    void Noter(uint64_t ATicket) { FTicket = ATicket; }
    // The last ticket noted; 0 when no commit was made under the scope.
    uint64_t Ticket() const { return FTicket; }

private:
    TPorteeCommitsDifferes* FPrecedente;
    uint64_t FTicket = 0;
};

} // namespace orv
