/*
 * Gives each thread its own container, found by thread identity in a mutex-protected list, or
 * gives every caller one shared interface list. Entries leave the list under the lock, and their
 * containers are freed after it is released. Freeing goes through virtual methods, so the
 * object-list variant can settle whether the contents die with their list, stay alive or pass to
 * the cleaning thread.
 */
#include "foundation/StockageDonnees.h"

namespace orv {

TStockageInterfaces::TStockageInterfaces(TObject* AProprietaire)
    : TStockageDonnees(AProprietaire), FInterfaces(std::make_unique<TInterfaceList>())
{}

TStockageParThread::~TStockageParThread()
{
    // Inside this destructor a virtual call reaches this class's LibererDonnees, not a derived
    // override, so derived destructors must have emptied the list first.
    LibererEntrees();
}

void TStockageParThread::BeforeDestruction()
{
    TStockageDonnees::BeforeDestruction();
    LibererEntrees();
}

void TStockageParThread::LibererEntrees()
{
    std::vector<std::unique_ptr<TObjetDeThread>> entrees;
    {
        std::lock_guard verrou(FVerrou);
        FDestructionEnCours = true;
        // The swap leaves the member empty, so a second run, from a destructor after
        // BeforeDestruction, frees nothing twice.
        entrees.swap(FObjetsParThread);
    }
    // Freed outside the lock: an object's destructor may come back to the storage.
    const TIdentiteThread courant = TIdentiteThread::Courante();
    for (auto& entree : entrees)
        LibererDonnees(entree->FObjet, entree->FHandleThread == courant, entree->FHandleThread.Terminee());
}

TObject* TStockageParThread::GetDonnees()
{
    const TIdentiteThread courant = TIdentiteThread::Courante();
    std::lock_guard verrou(FVerrou);
    for (auto& entree : FObjetsParThread)
        if (entree->FHandleThread == courant)
            return entree->FObjet;
    // Runs with the mutex held, and std::mutex is not recursive: an override of CreerDonnees must
    // not call back into this storage.
    TObject* donnees = CreerDonnees();
    FObjetsParThread.push_back(std::make_unique<TObjetDeThread>(courant, donnees));
    return donnees;
}

void TStockageParThread::Nettoyer()
{
    TObjectList terminees(false);
    {
        std::lock_guard verrou(FVerrou);
        std::erase_if(FObjetsParThread, [&](const std::unique_ptr<TObjetDeThread>& AEntree) {
            if (!AEntree->FHandleThread.Terminee())
                return false;
            // Erasing the entry drops only the pairing; the container survives through this
            // pointer until LibererListeDonnees.
            terminees.Add(AEntree->FObjet);
            return true;
        });
    }
    // Outside the lock: taking objects over asks for the calling thread's own container.
    if (terminees.Count() > 0)
        LibererListeDonnees(terminees);
}

int TStockageParThread::GetNombreThreads() const
{
    std::lock_guard verrou(FVerrou);
    return int(FObjetsParThread.size());
}

void TStockageParThread::LibererDonnees(TObject* AObjet, bool, bool)
{
    TObject::Free(AObjet);
}

void TStockageParThread::LibererListeDonnees(TObjectList& AListe)
{
    for (TObject* donnees : AListe)
        LibererDonnees(donnees, false, true);
}

TObject* TStockageObjetsParThread::CreerDonnees()
{
    return Creer<TObjectList>(FOwnsObjects);
}

void TStockageObjetsParThread::LibererDonnees(TObject* AObjet, bool AThreadCourant, bool AThreadTermine)
{
    // A live thread's objects stay with that thread: only its list goes.
    if (!AThreadCourant && !AThreadTermine)
        static_cast<TObjectList*>(AObjet)->SetOwnsObjects(false);
    TStockageParThread::LibererDonnees(AObjet, AThreadCourant, AThreadTermine);
}

void TStockageObjetsParThread::LibererListeDonnees(TObjectList& AListe)
{
    if (FOwnsObjects && AListe.Count() > 0) {
        TObjectList* repreneur = GetListe();
        for (TObject* donnees : AListe) {
            auto* terminee = static_cast<TObjectList*>(donnees);
            // Skipping objects already present keeps an owning list from holding, and later
            // freeing, the same object twice.
            for (TObject* objet : *terminee)
                if (repreneur->IndexOf(objet) < 0)
                    repreneur->Add(objet);
            // Ownership has moved: otherwise freeing the ended list below would destroy objects
            // the calling thread's list now holds.
            terminee->SetOwnsObjects(false);
        }
    }
    TStockageParThread::LibererListeDonnees(AListe);
}

TObject* TStockageInterfacesParThread::CreerDonnees()
{
    return Creer<TInterfaceList>();
}

} // namespace orv
