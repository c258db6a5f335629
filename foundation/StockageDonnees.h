#pragma once
// Where an application service keeps its items: one container shared by everybody, or one
// container per thread, so that a thread registers and finds its own items. The containers of
// threads that have ended are released by Nettoyer; a storage of owned objects hands their
// objects over to the thread that cleans up, so that nothing registered is lost.

#include "platform/rtl/ListesObjets.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Threads.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orv {

class TStockageDonnees : public TObject
{
public:
    explicit TStockageDonnees(TObject* AProprietaire) : FProprietaire(AProprietaire) {}
    TStockageDonnees(const TStockageDonnees&) = delete;
    TStockageDonnees& operator=(const TStockageDonnees&) = delete;

    // The container of the calling code.
    virtual TObject* GetDonnees() = 0;
    virtual void Nettoyer() {}

    TObject* Proprietaire() const { return FProprietaire; }

protected:
    TObject* FProprietaire; // not owned
};

// One interface list for every thread.
class TStockageInterfaces : public TStockageDonnees
{
public:
    explicit TStockageInterfaces(TObject* AProprietaire);
    TObject* GetDonnees() override { return FInterfaces.get(); }

private:
    std::unique_ptr<TInterfaceList> FInterfaces;
};

// A thread and its container.
class TObjetDeThread : public TObject
{
public:
    TObjetDeThread(const TIdentiteThread& AHandleThread, TObject* AObjet) : FHandleThread(AHandleThread), FObjet(AObjet)
    {}

    TIdentiteThread FHandleThread;
    TObject* FObjet;
};

class TStockageParThread : public TStockageDonnees
{
public:
    using TStockageDonnees::TStockageDonnees;
    ~TStockageParThread() override;

    // The calling thread's container, created on its first call.
    TObject* GetDonnees() override;
    // Releases the containers of the threads that have ended.
    void Nettoyer() override;
    // The number of threads that have a container.
    int GetNombreThreads() const;

    // Releases every container, each as its thread's state asks.
    void BeforeDestruction() override;

protected:
    virtual TObject* CreerDonnees() = 0;
    // Frees the container.
    virtual void LibererDonnees(TObject* AObjet, bool AThreadCourant, bool AThreadTermine);
    // Frees the containers of ended threads (AListe does not own them).
    virtual void LibererListeDonnees(TObjectList& AListe);

    // The destruction step; the concrete classes run it from their destructors so that their
    // own LibererDonnees applies whichever way the storage is destroyed.
    void LibererEntrees();

private:
    mutable std::mutex FVerrou;
    std::vector<std::unique_ptr<TObjetDeThread>> FObjetsParThread;
    bool FDestructionEnCours = false;
};

// Per-thread TObjectLists, owning their objects when AOwnsObjects is True.
class TStockageObjetsParThread : public TStockageParThread
{
public:
    TStockageObjetsParThread(TObject* AProprietaire, bool AOwnsObjects)
        : TStockageParThread(AProprietaire), FOwnsObjects(AOwnsObjects)
    {}
    ~TStockageObjetsParThread() override { LibererEntrees(); }

    TObjectList* GetListe() { return static_cast<TObjectList*>(GetDonnees()); }
    bool OwnsObjects() const { return FOwnsObjects; }

protected:
    TObject* CreerDonnees() override;
    void LibererDonnees(TObject* AObjet, bool AThreadCourant, bool AThreadTermine) override;
    void LibererListeDonnees(TObjectList& AListe) override;

private:
    bool FOwnsObjects;
};

// Per-thread TInterfaceLists.
class TStockageInterfacesParThread : public TStockageParThread
{
public:
    using TStockageParThread::TStockageParThread;
    ~TStockageInterfacesParThread() override { LibererEntrees(); }

    TInterfaceList* GetListe() { return static_cast<TInterfaceList*>(GetDonnees()); }

protected:
    TObject* CreerDonnees() override;
};

} // namespace orv
