#pragma once
// Work taken off the loop thread, each piece followed by a sequel that runs back on the loop
// thread: a few standing workers run the work, and a finished piece's sequel is run by the socket
// loop's wake-up (an eventfd in the process's epoll set), so that nothing but the work itself
// runs elsewhere. A sequel gets what escaped its work, if anything. A piece without a sequel (a
// large block given back) is let go by its worker and wakes nobody: the loop woken for nothing
// after each of a large call's blocks cost it a pass of its own.
//
// The workers are shared out by part (TPartTravaux: a user's, a connection's, or the common one
// that work handed in without a part goes to): the parts that have work waiting are served in
// turn, one piece each, and a part never holds every worker while another part's work waits for
// one (with a single worker, its turn only). Long work comes in slices (TTranche): a slice that
// leaves more to do goes back behind its part's other work, and its part behind the other parts,
// so that nobody's work waits for more than one slice of another part's. Within a part, work
// starts in the order it was handed in.
//
// The object belongs to the loop thread. Going away, it waits for the work under way, drops the
// work not started, and never runs a sequel afterwards: a sequel may therefore use its owner
// freely, as long as the owner outlives this object.
//
// The loop never waits for a worker: work is handed over under a lock held for a few links (the
// pieces and parts are chained through themselves, so nothing is allocated there, and a finished
// piece's work is freed, a large frame's blocks with it, after the lock is let go), and the
// workers are woken through a counter (an atomic's wait and notify: a futex wake), which returns
// at once, where a condition variable's signal may wait until a woken but preempted worker runs.

#include "network/ReveilBoucle.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TTravauxHorsBoucle;

// A queue chained through its elements' FSuivante (each in one queue at most): taking and giving
// allocates nothing, so that it can be done under a lock the loop takes.
template <class T>
struct TFileLiee
{
    T* Premier = nullptr;
    T* Dernier = nullptr;

    bool Vide() const { return Premier == nullptr; }
    void Ajouter(T* AElement)
    {
        AElement->FSuivante = nullptr;
        (Dernier ? Dernier->FSuivante : Premier) = AElement;
        Dernier = AElement;
    }
    T* Retirer()
    {
        T* premier = Premier;
        Premier = premier->FSuivante;
        if (Premier == nullptr)
            Dernier = nullptr;
        premier->FSuivante = nullptr;
        return premier;
    }
    // The whole chain, the queue left empty.
    T* Prendre()
    {
        T* premier = Premier;
        Premier = Dernier = nullptr;
        return premier;
    }
};

// One part's work waiting for a worker. Made by whoever shares the workers out (any number of
// them), handed with each piece of work; what it holds is the runner's, under its lock.
class TPartTravaux final
{
public:
    TPartTravaux() = default;
    TPartTravaux(const TPartTravaux&) = delete;
    TPartTravaux& operator=(const TPartTravaux&) = delete;

    // The runner's: the next part in its round, under its lock.
    TPartTravaux* FSuivante = nullptr;
    // Whose part it is, for the measures (set by its maker before it hands work in; 0: the
    // common part's, or nobody's in particular).
    uint64_t Cle = 0;

private:
    friend class TTravauxHorsBoucle;
    struct TypeTache;
    // Its pieces waiting, in order, chained through themselves.
    TypeTache* FPremiere = nullptr;
    TypeTache* FDerniere = nullptr;
    // Its slices running now.
    int FActives = 0;
    // In the runner's round of parts with work waiting.
    bool FDansTour = false;
};

class TTravauxHorsBoucle final
{
public:
    using TTravail = std::function<void()>;
    using TSuite = std::function<void(std::exception_ptr AEchec)>;
    // What a slice of long work left: done; more to do (it goes back behind the others); or
    // nothing it can do before something is given back (Reprendre puts it back in turn).
    enum class TypeFinTranche { Fini, Suite, Attente };
    using TTranche = std::function<TypeFinTranche()>;
    // How long a slice runs before the others' work goes first: it looks at the clock between
    // pieces of its work small enough (about a millisecond at most each) that it ends on time.
    static constexpr std::chrono::milliseconds DureeTranche{10};

    // The workers' priority: below the loop's for the bulk work the loop hands off (a frame's
    // decoding, a large call's copies and freeing: the loop must not queue for a core behind it),
    // the loop's own for work a login waits for (the identification's scan).
    enum class TypePriorite { SousLaBoucle, CelleDeLaBoucle };

    // ATravailleurs threads (at least one), started at once and kept until destruction.
    // ACrochetReveil (tests): run by a worker each time it wakes, before it takes the lock.
    explicit TTravauxHorsBoucle(int ATravailleurs, std::function<void()> ACrochetReveil = nullptr,
                                TypePriorite APriorite = TypePriorite::SousLaBoucle);
    ~TTravauxHorsBoucle();
    TTravauxHorsBoucle(const TTravauxHorsBoucle&) = delete;
    TTravauxHorsBoucle& operator=(const TTravauxHorsBoucle&) = delete;

    // ATravail on a worker, then ASuite on the loop thread: in the common part, or APart's.
    void Soumettre(TTravail ATravail, TSuite ASuite);
    void Soumettre(const std::shared_ptr<TPartTravaux>& APart, TTravail ATravail, TSuite ASuite);
    // ATranche on a worker until it answers Fini (or raises), one slice a turn of APart's.
    void SoumettreParTranches(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche, TSuite ASuite);
    // The same, but its end does not wake the loop: its sequel runs with the next ones the loop
    // is woken for (or Terminer). For a sequel that only lets go on the loop what the work no
    // longer reads (a large call's reading, once its values are freed): nothing waits for it.
    void SoumettreParTranchesSansReveil(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche,
                                        TSuite ASuite);
    // The work that waits for something given back (Attente) takes its turn again.
    void Reprendre();
    // Measures (the benchmarks): called on the worker after each piece or slice of work with
    // its part and TMesure. Any thread, at any time.
    struct TMesure
    {
        // How long it waited for a worker since it was handed in or put back in turn (a wait
        // for Reprendre not counted), and how long it ran.
        std::chrono::nanoseconds Attente{};
        std::chrono::nanoseconds Duree{};
        // The processor time its worker took meanwhile: its own work, without the time the
        // system ran others in its place.
        std::chrono::nanoseconds DureeProcesseur{};
        // Its work's waits so far, this one's included; and whether this was its last slice.
        std::chrono::nanoseconds AttenteTotale{};
        bool Fini = false;
    };
    using TObservateur = std::function<void(const TPartTravaux& APart, const TMesure& AMesure)>;
    void Observer(TObservateur AObservateur);
    // Work handed in not finished yet, or whose sequel has not run yet.
    size_t EnCours() const { return FEnCours.load(std::memory_order_acquire); }
    int NombreTravailleurs() const { return int(FThreads.size()); }
    // The most workers one part holds at once while another's work waits.
    int TravailleursParPart() const { return FParPart; }
    // Runs the sequels of the work finished so far, in the order it finished; answers how many.
    // The loop's wake-up calls it; a test without a loop may too.
    int ExecuterSuites();
    // Waits until no work is waiting nor under way (but what waits for Reprendre), then runs
    // their sequels (tests).
    void Terminer();

private:
    using TypeTache = TPartTravaux::TypeTache;

    void Boucle();
    void SoumettreTache(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche, TSuite ASuite, bool AReveil);
    void Placer(TPartTravaux* APart, TypeTache* ATache);
    // The next part whose turn it is and that may take a worker; nil when none. Under the lock;
    // it looks past the parts at their share only, fewer than there are workers.
    TPartTravaux* PartSuivante();
    bool Inactif() const;
    // Wakes one waiting worker, or all, without waiting for any.
    void Appeler(bool ATous);

    std::mutex FVerrou;
    // Under the lock; each worker takes its own reference as it takes a piece.
    std::shared_ptr<const TObservateur> FObservateur;
    // Counts the calls to the workers: a worker that found nothing waits for it to change.
    std::atomic<uint32_t> FAppels{0};
    std::function<void()> FCrochetReveil;
    std::condition_variable FTravailFini;
    // The parts with work waiting, in their turn.
    TFileLiee<TPartTravaux> FTour;
    std::shared_ptr<TPartTravaux> FPartCommune = std::make_shared<TPartTravaux>();
    TFileLiee<TypeTache> FFinies;
    // Under the lock: the loop was woken for FFinies and has not taken it yet.
    bool FReveilDonne = false;
    // The work that waits for Reprendre, and how many times it was called.
    TFileLiee<TypeTache> FSuspendues;
    uint64_t FReprises = 0;
    size_t FActives = 0;
    int FParPart = 1;
    const TypePriorite FPriorite;
    bool FArret = false;
    // Counted up by the loop thread, down by the loop or, for work without a sequel, its worker.
    std::atomic<size_t> FEnCours{0};
    std::unique_ptr<TReveilBoucle> FReveil;
    std::vector<std::thread> FThreads;
};

struct TPartTravaux::TypeTache
{
    TTravauxHorsBoucle::TTranche Tranche;
    TTravauxHorsBoucle::TSuite Suite;
    std::exception_ptr Echec;
    std::shared_ptr<TPartTravaux> Part;
    // Whether its end wakes the loop for its sequel.
    bool Reveil = true;
    // When it was handed in, or last put back in turn, and its waits so far (the measures).
    std::chrono::steady_clock::time_point Remise;
    std::chrono::nanoseconds Attendu{};
    // The next piece in whichever queue holds it (owned by that queue).
    TypeTache* FSuivante = nullptr;
};

// A block's pages to give back to the system before its owner frees it: a block that owner alone
// holds, whose bytes nobody reads any more.
struct TPagesARendre
{
    const void* Debut = nullptr;
    size_t Taille = 0;
};

// The slices of freeing AObjet on a worker: the whole pages of APages given back to the system
// 256 KiB at a time (a MiB took 0.45 ms, up to 3.7 ms under load), the clock looked at between, then
// AObjet freed, whose unmapping then costs next to nothing. Freed at once, a block of 190 MiB
// held its worker 14 to 46 ms in one piece here. ADuree: the slice's bound (a test sets 0).
TTravauxHorsBoucle::TTranche TranchesLiberation(std::shared_ptr<void> AObjet, TPagesARendre APages,
                                                std::chrono::nanoseconds ADuree = TTravauxHorsBoucle::DureeTranche);
// The same for an object that holds several such blocks (a large call's parameters, annex data
// and result), given back one after the other.
TTravauxHorsBoucle::TTranche TranchesLiberation(std::shared_ptr<void> AObjet, std::vector<TPagesARendre> APages,
                                                std::chrono::nanoseconds ADuree = TTravauxHorsBoucle::DureeTranche);

} // namespace orv
