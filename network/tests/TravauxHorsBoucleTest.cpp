// Work taken off the loop thread: the sequels run on the thread that turns the socket loop, in
// the order the work ended, with what the work raised; a runner that goes runs none afterwards.

#include "network/TravauxHorsBoucle.h"

#include "platform/net/BoucleSockets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace {

// Turns the loop until APret holds or a few seconds have passed.
template <class F>
bool TournerTravauxJusqua(F APret)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!APret() && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    return APret();
}

} // namespace

TEST(TravauxHorsBoucle, SequelsRunOnTheLoopThreadWithWhatTheWorkRaised)
{
    TTravauxHorsBoucle travaux(2);
    const std::thread::id boucle = std::this_thread::get_id();
    std::atomic<int> ailleurs{0};
    int suites = 0, echecs = 0;
    for (int i = 0; i < 20; ++i)
        travaux.Soumettre(
            [&, i] {
                if (std::this_thread::get_id() != boucle)
                    ++ailleurs;
                if (i % 5 == 0)
                    throw std::runtime_error("raté");
            },
            [&](std::exception_ptr AEchec) {
                EXPECT_EQ(std::this_thread::get_id(), boucle);
                ++suites;
                if (AEchec) {
                    ++echecs;
                    EXPECT_THROW(std::rethrow_exception(AEchec), std::runtime_error);
                }
            });
    EXPECT_EQ(travaux.EnCours(), 20u);
    ASSERT_TRUE(TournerTravauxJusqua([&] { return suites == 20; }));
    EXPECT_EQ(ailleurs, 20);
    EXPECT_EQ(echecs, 4);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

// A piece without a sequel (a large call's block given back) is let go by its worker: the loop
// is not woken for it, and it no longer counts as under way; a sequel still wakes it.
TEST(TravauxHorsBoucle, WorkWithoutASequelIsLetGoWithoutWakingTheLoop)
{
    // What other tests left ready in the set.
    for (int i = 0; i < 100 && TBoucleSockets::Instance().Traiter(0) > 0; ++i) {
    }
    TTravauxHorsBoucle travaux(2);
    const auto part = std::make_shared<TPartTravaux>();
    std::atomic<int> faits{0};
    for (int i = 0; i < 6; ++i)
        travaux.Soumettre(i % 2 == 0 ? part : std::shared_ptr<TPartTravaux>(), [&] { ++faits; }, nullptr);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (travaux.EnCours() > 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(faits, 6);
    EXPECT_EQ(travaux.EnCours(), 0u);
    EXPECT_EQ(TBoucleSockets::Instance().Traiter(0), 0);
    bool suite = false;
    travaux.Soumettre([] {}, [&](std::exception_ptr) { suite = true; });
    EXPECT_TRUE(TournerTravauxJusqua([&] { return suite; }));
    EXPECT_EQ(travaux.EnCours(), 0u);
}

// A sequel that only lets something go on the loop does not wake it: it runs with the next
// sequel the loop is woken for, after it in the order the work ended.
TEST(TravauxHorsBoucle, ASequelWithoutAWakeUpRunsWithTheNextOne)
{
    for (int i = 0; i < 100 && TBoucleSockets::Instance().Traiter(0) > 0; ++i) {
    }
    TTravauxHorsBoucle travaux(1);
    std::vector<int> suites;
    std::atomic<bool> fait{false};
    travaux.SoumettreParTranchesSansReveil(
        nullptr,
        [&] {
            fait = true;
            return TTravauxHorsBoucle::TypeFinTranche::Fini;
        },
        [&](std::exception_ptr) { suites.push_back(1); });
    while (!fait)
        std::this_thread::yield();
    // Its end is queued right after the work: a few turns of the loop find nothing to run.
    for (int i = 0; i < 20; ++i)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_TRUE(suites.empty());
    EXPECT_EQ(travaux.EnCours(), 1u);
    travaux.Soumettre([] {}, [&](std::exception_ptr) { suites.push_back(2); });
    EXPECT_TRUE(TournerTravauxJusqua([&] { return suites.size() == 2; }));
    EXPECT_EQ(suites, (std::vector<int>{1, 2}));
    EXPECT_EQ(travaux.EnCours(), 0u);
}

TEST(TravauxHorsBoucle, AGoneRunnerNeverRunsASequel)
{
    bool suite = false;
    std::atomic<bool> fait{false};
    {
        TTravauxHorsBoucle travaux(1);
        travaux.Soumettre([&] { fait = true; }, [&](std::exception_ptr) { suite = true; });
        // The work ends, its wake-up waits in the set: the runner goes before the loop turns.
        while (!fait)
            std::this_thread::yield();
    }
    TBoucleSockets::Instance().Traiter(20);
    EXPECT_FALSE(suite);
}

TEST(TravauxHorsBoucle, ASequelThatRaisesLosesNoOtherSequel)
{
    TTravauxHorsBoucle travaux(1);
    int suites = 0;
    travaux.Soumettre([] {},
                      [&](std::exception_ptr) {
                          ++suites;
                          throw std::runtime_error("suite");
                      });
    travaux.Soumettre([] {}, [&](std::exception_ptr) { ++suites; });
    // Both finished before the sequels run, so that they are taken in one pass.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int executees = 0;
    while (suites < 2 && std::chrono::steady_clock::now() < limite) {
        try {
            executees += travaux.ExecuterSuites();
        } catch (const std::runtime_error&) {
            ++executees;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(suites, 2);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

namespace {

// The order things happened in on the workers, as text events.
struct TJournal
{
    std::mutex Verrou;
    std::vector<std::string> Evenements;
    void Noter(const std::string& AEvenement)
    {
        const std::lock_guard verrou(Verrou);
        Evenements.push_back(AEvenement);
    }
    std::vector<std::string> Copie()
    {
        const std::lock_guard verrou(Verrou);
        return Evenements;
    }
};

} // namespace

// One part's long work, however much of it, leaves a worker to the others: a second part's work
// starts while both of the first's pieces are still under way, not once one of them ends.
TEST(TravauxHorsBoucle, APartNeverHoldsEveryWorkerWhileAnotherPartsWorkWaits)
{
    TTravauxHorsBoucle travaux(2);
    EXPECT_EQ(travaux.TravailleursParPart(), 1);
    const auto longue = std::make_shared<TPartTravaux>();
    const auto autre = std::make_shared<TPartTravaux>();
    std::mutex verrou;
    std::condition_variable change;
    bool autreFait = false;
    std::atomic<int> longuesFinies{0};
    int suites = 0;
    // Each long piece waits (2 s at most) for the other part's work to have run.
    const auto longuePiece = [&] {
        std::unique_lock attente(verrou);
        change.wait_for(attente, std::chrono::seconds(2), [&] { return autreFait; });
        ++longuesFinies;
    };
    travaux.Soumettre(longue, longuePiece, [&](std::exception_ptr) { ++suites; });
    travaux.Soumettre(longue, longuePiece, [&](std::exception_ptr) { ++suites; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int finiesAvantAutre = -1;
    travaux.Soumettre(
        autre,
        [&] {
            finiesAvantAutre = longuesFinies;
            const std::lock_guard garde(verrou);
            autreFait = true;
            change.notify_all();
        },
        [&](std::exception_ptr) { ++suites; });
    ASSERT_TRUE(TournerTravauxJusqua([&] { return suites == 3; }));
    EXPECT_EQ(finiesAvantAutre, 0);
}

// Work handed in without a part (the common part's) is no exception: however much of it waits,
// a part's work starts while both of the common pieces are still under way.
TEST(TravauxHorsBoucle, TheCommonPartNeverHoldsEveryWorkerEither)
{
    TTravauxHorsBoucle travaux(2);
    const auto autre = std::make_shared<TPartTravaux>();
    std::mutex verrou;
    std::condition_variable change;
    bool autreFait = false;
    std::atomic<int> communesFinies{0};
    std::atomic<int> communesCommencees{0};
    int suites = 0;
    const auto commune = [&] {
        ++communesCommencees;
        std::unique_lock attente(verrou);
        change.wait_for(attente, std::chrono::seconds(2), [&] { return autreFait; });
        ++communesFinies;
    };
    for (int i = 0; i < 3; ++i)
        travaux.Soumettre(commune, [&](std::exception_ptr) { ++suites; });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (communesCommencees == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::yield();
    int finiesAvantAutre = -1;
    travaux.Soumettre(
        autre,
        [&] {
            finiesAvantAutre = communesFinies;
            const std::lock_guard garde(verrou);
            autreFait = true;
            change.notify_all();
        },
        [&](std::exception_ptr) { ++suites; });
    ASSERT_TRUE(TournerTravauxJusqua([&] { return suites == 4; }));
    EXPECT_EQ(finiesAvantAutre, 0);
}

// Long work in slices: the other parts' work that came meanwhile goes after the slice under way,
// each part in turn, and the long work's next slice after them.
TEST(TravauxHorsBoucle, OtherPartsWorkStartsAfterOneSliceOfLongWorkAtMost)
{
    TTravauxHorsBoucle travaux(1);
    const auto longue = std::make_shared<TPartTravaux>();
    const auto b = std::make_shared<TPartTravaux>();
    const auto c = std::make_shared<TPartTravaux>();
    TJournal journal;
    std::atomic<bool> premiere{false};
    std::atomic<bool> lacher{false};
    int tranches = 0;
    int suites = 0;
    travaux.SoumettreParTranches(
        longue,
        [&] {
            journal.Noter("L" + std::to_string(++tranches));
            premiere = true;
            // The first slice lasts until the others are handed in.
            while (tranches == 1 && !lacher)
                std::this_thread::yield();
            return tranches < 5 ? TTravauxHorsBoucle::TypeFinTranche::Suite : TTravauxHorsBoucle::TypeFinTranche::Fini;
        },
        [&](std::exception_ptr) { ++suites; });
    while (!premiere)
        std::this_thread::yield();
    // The same part's second piece waits for its first: a part's work starts in its order.
    travaux.Soumettre(longue, [&] { journal.Noter("L'"); }, [&](std::exception_ptr) { ++suites; });
    travaux.Soumettre(b, [&] { journal.Noter("B"); }, [&](std::exception_ptr) { ++suites; });
    travaux.Soumettre(c, [&] { journal.Noter("C1"); }, [&](std::exception_ptr) { ++suites; });
    travaux.Soumettre(c, [&] { journal.Noter("C2"); }, [&](std::exception_ptr) { ++suites; });
    lacher = true;
    ASSERT_TRUE(TournerTravauxJusqua([&] { return suites == 5; }));
    EXPECT_EQ(journal.Copie(), (std::vector<std::string>{"L1", "L'", "B", "C1", "L2", "C2", "L3", "L4", "L5"}));
}

// Work that waits for something given back takes no worker meanwhile, and goes on once it is;
// given back while its slice ran, it goes on at once.
TEST(TravauxHorsBoucle, WorkThatWaitsGoesOnOnceSomethingIsGivenBack)
{
    TTravauxHorsBoucle travaux(1);
    const auto part = std::make_shared<TPartTravaux>();
    std::atomic<int> essais{0};
    std::atomic<bool> place{false};
    bool fini = false;
    travaux.SoumettreParTranches(
        part,
        [&] {
            ++essais;
            return place ? TTravauxHorsBoucle::TypeFinTranche::Fini : TTravauxHorsBoucle::TypeFinTranche::Attente;
        },
        [&](std::exception_ptr) { fini = true; });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (essais == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(essais, 1);
    // Other work goes meanwhile.
    bool autre = false;
    travaux.Soumettre([] {}, [&](std::exception_ptr) { autre = true; });
    ASSERT_TRUE(TournerTravauxJusqua([&] { return autre; }));
    EXPECT_FALSE(fini);
    place = true;
    travaux.Reprendre();
    ASSERT_TRUE(TournerTravauxJusqua([&] { return fini; }));
    EXPECT_EQ(essais, 2);

    // Given back while the slice that finds no room runs: it does not wait for another.
    std::atomic<bool> dedans{false};
    std::atomic<bool> repris{false};
    int passages = 0;
    bool seconde = false;
    travaux.SoumettreParTranches(
        part,
        [&] {
            if (++passages > 1)
                return TTravauxHorsBoucle::TypeFinTranche::Fini;
            dedans = true;
            while (!repris)
                std::this_thread::yield();
            return TTravauxHorsBoucle::TypeFinTranche::Attente;
        },
        [&](std::exception_ptr) { seconde = true; });
    while (!dedans)
        std::this_thread::yield();
    travaux.Reprendre();
    repris = true;
    ASSERT_TRUE(TournerTravauxJusqua([&] { return seconde; }));
    EXPECT_EQ(passages, 2);
}

// What a finished piece held (a large frame's blocks, long to give back) goes after the worker
// lets the runner's lock go: the loop hands work over meanwhile. The piece's last hold waits
// (10 s at most) for a hand-over made while it is being let go.
TEST(TravauxHorsBoucle, WhatFinishedWorkHeldIsLetGoWithoutHoldingTheHandOver)
{
    TTravauxHorsBoucle travaux(1);
    struct TTenue
    {
        std::function<void()> AuDepart;
        ~TTenue() { AuDepart(); }
    };
    std::promise<void> depart;
    std::promise<void> remise;
    std::atomic<bool> remiseVue{false};
    auto tenue = std::make_shared<TTenue>();
    tenue->AuDepart = [&, remiseFaite = remise.get_future().share()] {
        depart.set_value();
        remiseVue = remiseFaite.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    travaux.Soumettre([tenue = std::move(tenue)] {}, nullptr);
    depart.get_future().wait();
    travaux.Soumettre([] {}, nullptr);
    remise.set_value();
    travaux.Terminer();
    EXPECT_TRUE(remiseVue);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

// Handing work over never waits for a worker: with every worker woken but stopped before it
// takes the lock, the loop hands over piece after piece; once they go on, each piece runs and
// its sequel follows, none lost.
TEST(TravauxHorsBoucle, HandingWorkOverReturnsWhileTheWokenWorkersAreStopped)
{
    std::mutex verrou;
    std::condition_variable changement;
    int arretes = 0;
    bool libres = false;
    TTravauxHorsBoucle travaux(2, [&] {
        std::unique_lock attente(verrou);
        ++arretes;
        changement.notify_all();
        changement.wait(attente, [&] { return libres; });
    });
    std::atomic<int> faits{0};
    int suites = 0;
    for (int i = 0; i < 8; ++i)
        travaux.Soumettre([&] { ++faits; }, [&](std::exception_ptr) { ++suites; });
    {
        std::unique_lock attente(verrou);
        // A worker not yet asleep when the pieces came takes them without waking.
        while (arretes == 0 && faits < 8)
            changement.wait_for(attente, std::chrono::milliseconds(10));
        libres = true;
    }
    changement.notify_all();
    travaux.Terminer();
    EXPECT_EQ(faits, 8);
    EXPECT_EQ(suites, 8);
    EXPECT_EQ(travaux.EnCours(), 0u);
}

} // namespace orv

namespace orv {

// A large block is freed in slices: its pages go back to the system 256 KiB at a time, the
// slice's clock looked at between, and the block itself goes with the last slice, its bytes
// never read again. Freed at once, 190 MiB held a worker 14-46 ms in one piece here while the
// others' work waited. With a bound already past at every look, each slice is one piece.
TEST(TravauxHorsBoucle, UnGrandBlocEstRenduAuSystemeParTranchesAvantDEtreLibere)
{
    constexpr size_t Mio = 1024 * 1024;
    const auto page = size_t(::sysconf(_SC_PAGESIZE));
    const auto resident = [page](const uint8_t* ADebut, size_t ATaille) {
        const auto debut = reinterpret_cast<uintptr_t>(ADebut) / page * page;
        std::vector<unsigned char> pages((reinterpret_cast<uintptr_t>(ADebut) + ATaille - debut + page - 1) / page);
        EXPECT_EQ(::mincore(reinterpret_cast<void*>(debut), pages.size() * page, pages.data()), 0);
        return size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char A) { return (A & 1) != 0; }));
    };
    for (const auto duree : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(std::chrono::hours(1))}) {
        auto bloc = std::make_shared<std::vector<uint8_t>>(16 * Mio + 100, uint8_t(1));
        const std::weak_ptr<std::vector<uint8_t>> vu = bloc;
        const uint8_t* debut = bloc->data();
        // Pages inside the block only: its first and last bytes are the allocator's neighbours'.
        TTravauxHorsBoucle::TTranche tranche =
            TranchesLiberation(std::move(bloc), TPagesARendre{debut + 10, 16 * Mio + 80}, duree);
        int tranches = 1;
        while (tranche() == TTravauxHorsBoucle::TypeFinTranche::Suite) {
            ASSERT_FALSE(vu.expired()) << "freed before its last slice";
            if (tranches == 1) {
                EXPECT_EQ(resident(debut + 2 * page, 256 * 1024 - 2 * page), 0u) << "its first piece still resident";
                EXPECT_GT(resident(debut + 4 * Mio, 4 * Mio), 0u);
            }
            ++tranches;
        }
        EXPECT_TRUE(vu.expired());
        if (duree == std::chrono::nanoseconds(0)) {
            EXPECT_GE(tranches, 63) << "given back in pieces of more than 256 KiB";
        } else {
            EXPECT_EQ(tranches, 1);
        }
    }
}

} // namespace orv
