/*
 * Checks storages that hand each thread a container of its own, and what becomes of these
 * containers when their threads end. Threads are joined before Nettoyer is called, so that it sees
 * them as ended and passes their objects to the calling thread or drops the container, depending
 * on ownership. A global count of destroyed elements shows that objects are freed once, or not at
 * all when the storage does not own them. The last test covers the same ground for interface
 * lists, and a storage shared by all threads.
 */
#include "foundation/StockageDonnees.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace orv {

namespace {

// Shared by the tests, so those that count destructions first set it back to 0.
std::atomic<int> GDetruitsStockage{0};

struct TElement : TObject
{
    explicit TElement(int AValeur) : FValeur(AValeur) {}
    ~TElement() override { ++GDetruitsStockage; }
    int FValeur;
};

// Lives on the stack, so its counting methods do nothing: a real count would end in a deletion
// that must not happen.
struct TInterfaceNulle : IInterface
{
    HRESULT QueryInterface(const TGUID&, void** AObjet) override
    {
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
};

// A multiset ignores the order of the list but keeps duplicates, so an element listed twice would
// show. The list must hold only TElement objects, because the cast is unchecked.
std::multiset<int> Valeurs(TObjectList* AListe)
{
    std::multiset<int> valeurs;
    for (TObject* o : *AListe)
        valeurs.insert(static_cast<TElement*>(o)->FValeur);
    return valeurs;
}

} // namespace

TEST(StockageParThread, EachThreadHasItsOwnContainer)
{
    TStockageObjetsParThread stockage(nullptr, true);
    TObjectList* principal = stockage.GetListe();
    EXPECT_EQ(stockage.GetListe(), principal);

    constexpr int NombreThreads = 8;
    // Sized in advance, so each thread writes to its own slot without a lock.
    std::vector<TObject*> conteneurs(NombreThreads);
    std::barrier depart(NombreThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < NombreThreads; ++i)
        threads.emplace_back([&, i] {
            depart.arrive_and_wait(); // all at once, to contend for the lock
            conteneurs[size_t(i)] = stockage.GetDonnees();
            EXPECT_EQ(stockage.GetDonnees(), conteneurs[size_t(i)]);
        });
    for (auto& t : threads)
        t.join();
    std::set<TObject*> distincts(conteneurs.begin(), conteneurs.end());
    distincts.insert(principal);
    // Eight threads and the main one give 9 different addresses. The storage still holds the
    // containers of the ended threads, so no address can have been reused.
    EXPECT_EQ(int(distincts.size()), NombreThreads + 1);
    EXPECT_EQ(stockage.GetNombreThreads(), NombreThreads + 1);
}

TEST(StockageParThread, ObjectsOfEndedThreadsAreTakenOverByTheCleaningThread)
{
    GDetruitsStockage = 0;
    {
        TStockageObjetsParThread stockage(nullptr, true);
        TElement* partage = Creer<TElement>(0);
        stockage.GetListe()->Add(partage);
        std::thread([&] {
            stockage.GetListe()->Add(Creer<TElement>(1));
            stockage.GetListe()->Add(Creer<TElement>(2));
            stockage.GetListe()->Add(partage); // already in the main thread's list
        }).join();
        std::thread([&] { stockage.GetListe()->Add(Creer<TElement>(3)); }).join();
        // Ended threads count until Nettoyer runs: the main one and two others.
        EXPECT_EQ(stockage.GetNombreThreads(), 3);

        stockage.Nettoyer();
        EXPECT_EQ(stockage.GetNombreThreads(), 1);
        // "partage" was in two lists but appears once after the merge; a second entry would make
        // the storage free it twice.
        EXPECT_EQ(Valeurs(stockage.GetListe()), (std::multiset<int>{0, 1, 2, 3}));
        EXPECT_EQ(GDetruitsStockage.load(), 0);
        stockage.Nettoyer(); // nothing left to take over
        EXPECT_EQ(stockage.GetListe()->Count(), 4);
    }
    // The storage's destruction frees the taken-over objects once each.
    EXPECT_EQ(GDetruitsStockage.load(), 4);
}

TEST(StockageParThread, WithoutOwnershipEndedContainersAreDroppedNotTheirObjects)
{
    GDetruitsStockage = 0;
    TElement* element = Creer<TElement>(7);
    {
        TStockageObjetsParThread stockage(nullptr, false);
        std::thread([&] { stockage.GetListe()->Add(element); }).join();
        stockage.Nettoyer();
        // The main thread never asked for a container, so none is left.
        EXPECT_EQ(stockage.GetNombreThreads(), 0);
    }
    EXPECT_EQ(GDetruitsStockage.load(), 0);
    TObject::Free(element);
}

TEST(StockageParThread, DestructionLeavesTheObjectsOfALiveThreadAlone)
{
    GDetruitsStockage = 0;
    TElement* vivant = Creer<TElement>(1);
    // The two latches fix the order: the thread fills its list, the storage is destroyed while
    // that thread is alive, then the thread reads its object.
    std::latch rempli(1), detruit(1);
    auto* stockage = Creer<TStockageObjetsParThread>(nullptr, true);
    stockage->GetListe()->Add(Creer<TElement>(0));
    std::thread t([&] {
        stockage->GetListe()->Add(vivant);
        rempli.count_down();
        detruit.wait();
        // The thread still uses its object after the storage has gone.
        EXPECT_EQ(vivant->FValeur, 1);
    });
    rempli.wait();
    TObject::Free(stockage);
    EXPECT_EQ(GDetruitsStockage.load(), 1); // the main thread's object only
    detruit.count_down();
    t.join();
    // The storage left this object alone, so the test has to free it.
    TObject::Free(vivant);
}

TEST(StockageInterfaces, SharedListAndPerThreadLists)
{
    TStockageInterfaces partage(nullptr);
    TObject* ici = partage.GetDonnees();
    TObject* ailleurs = nullptr;
    std::thread([&] { ailleurs = partage.GetDonnees(); }).join();
    // This storage has one list for all threads, and Nettoyer leaves it in place.
    EXPECT_EQ(ici, ailleurs);
    partage.Nettoyer();
    EXPECT_EQ(partage.GetDonnees(), ici);

    // Declared before the storage that refers to it, so it is destroyed after it.
    TInterfaceNulle i;
    TStockageInterfacesParThread parThread(nullptr);
    parThread.GetListe()->Add(Ref<IInterface>(&i));
    TInterfaceList* autre = nullptr;
    std::thread([&] { autre = parThread.GetListe(); }).join();
    EXPECT_NE(autre, parThread.GetListe());
    EXPECT_EQ(parThread.GetNombreThreads(), 2);
    parThread.Nettoyer();
    EXPECT_EQ(parThread.GetNombreThreads(), 1);
    // The ended thread's list was empty, so the takeover adds nothing to the one interface already
    // here.
    EXPECT_EQ(parThread.GetListe()->Count(), 1);
}

} // namespace orv
