/*
 * Keeps nested transaction levels as a counter plus a chain of saved states. Levels opened without
 * a change are only counted; Sauvegarder turns them into a link of the chain, and Commit and
 * Rollback use up the counter before touching that link. The collection passes the same steps to
 * its singletons, keyed by their dynamic class.
 */
#include "tables/memory/ObjetTransactionnel.h"

#include <typeinfo>

namespace orv {

// Virtual calls made on this object here reach the base versions, so the loop restores no
// descendant field; it serves to release the saved states.
TObjetTransactionnel::~TObjetTransactionnel()
{
    while (EnTransaction())
        Rollback();
}

void TObjetTransactionnel::RestaurerEtat(TObjetTransactionnel*) {}

void TObjetTransactionnel::Sauvegarder(TObjetTransactionnel* ACopie)
{
    if (FNbTransactionsEnAttente == 0) {
        TObject::Free(ACopie);
        return;
    }
    // With 3 levels pending, the copy stands for one and carries the other 2, while the object
    // restarts at 0.
    ACopie->FNbTransactionsEnAttente = FNbTransactionsEnAttente - 1;
    ACopie->FSauvegarde = FSauvegarde;
    FSauvegarde = ACopie;
    FNbTransactionsEnAttente = 0;
}

void TObjetTransactionnel::LibererSauvegarde()
{
    TObjetTransactionnel* sauvegarde = std::exchange(FSauvegarde, FSauvegarde->FSauvegarde);
    sauvegarde->LibererEtat();
    // A saved state holds no level of its own.
    sauvegarde->FSauvegarde = nullptr;
    sauvegarde->FNbTransactionsEnAttente = 0;
    TObject::Free(sauvegarde);
}

void TObjetTransactionnel::InitTransaction()
{
    ++FNbTransactionsEnAttente;
}

void TObjetTransactionnel::Commit()
{
    if (FNbTransactionsEnAttente > 0) {
        --FNbTransactionsEnAttente;
        return;
    }
    if (!FSauvegarde)
        return;
    // The saved state also serves the enclosing pending levels, which saw no change of their own,
    // so it is kept and one level fewer is counted.
    if (FSauvegarde->FNbTransactionsEnAttente > 0) {
        --FSauvegarde->FNbTransactionsEnAttente;
        return;
    }
    LibererSauvegarde();
}

void TObjetTransactionnel::Rollback()
{
    if (FNbTransactionsEnAttente > 0) {
        --FNbTransactionsEnAttente;
        return;
    }
    if (!FSauvegarde) {
        ReinitialiserEtat();
        return;
    }
    RestaurerEtat(FSauvegarde);
    // Read before the release, which clears this counter and frees the saved state.
    FNbTransactionsEnAttente = FSauvegarde->FNbTransactionsEnAttente;
    LibererSauvegarde();
}

TCollectionSingletonsTransactionnels::~TCollectionSingletonsTransactionnels()
{
    for (auto& [classe, singleton] : FSingletons)
        TObject::Free(singleton);
}

void TCollectionSingletonsTransactionnels::Ajouter(TObjetTransactionnel* ASingleton)
{
    const std::type_index classe(typeid(*ASingleton));
    for (auto& [cle, singleton] : FSingletons)
        if (cle == classe) {
            TObject::Free(std::exchange(singleton, ASingleton));
            return;
        }
    FSingletons.emplace_back(classe, ASingleton);
}

TObjetTransactionnel* TCollectionSingletonsTransactionnels::Singleton(std::type_index AClasse) const
{
    for (const auto& [cle, singleton] : FSingletons)
        if (cle == AClasse)
            return singleton;
    return nullptr;
}

void TCollectionSingletonsTransactionnels::PourChacun(void (TObjetTransactionnel::*AEtape)())
{
    for (auto& [classe, singleton] : FSingletons)
        (singleton->*AEtape)();
}

void TCollectionSingletonsTransactionnels::Initialiser()
{
    PourChacun(&TObjetTransactionnel::Initialiser);
}

void TCollectionSingletonsTransactionnels::InitTransaction()
{
    PourChacun(&TObjetTransactionnel::InitTransaction);
}

void TCollectionSingletonsTransactionnels::Commit()
{
    PourChacun(&TObjetTransactionnel::Commit);
}

void TCollectionSingletonsTransactionnels::Rollback()
{
    PourChacun(&TObjetTransactionnel::Rollback);
}

} // namespace orv
