#pragma once
// Objects of a base that follow its transactions as its tables do: opening a level costs a
// counter increment; the object saves its state itself at its first change inside a level
// (pending levels then take effect: the saved state carries them and links the enclosing
// level's saved state), and a rollback restores it.

#include "foundation/ObjetInterfacable.h"

#include <typeindex>
#include <utility>
#include <vector>

namespace orv {

class TObjetTransactionnel : public TObjetInterfacable
{
public:
    TObjetTransactionnel() : TObjetInterfacable(false) {}
    // Every open level is rolled back first.
    ~TObjetTransactionnel() override;

    // Without saved state, a rollback resets the object; empty here.
    virtual void ReinitialiserEtat() {}
    // A saved state being released lets go of what it holds; empty here.
    virtual void LibererEtat() {}
    // Takes the values of a saved state back; each class level copies its own fields.
    virtual void RestaurerEtat(TObjetTransactionnel* ASauvegarde);
    // The state of an empty base; empty here.
    virtual void Initialiser() {}
    virtual void InitTransaction();
    virtual void Commit();
    virtual void Rollback();

    bool EnTransaction() const { return FNbTransactionsEnAttente > 0 || FSauvegarde != nullptr; }

protected:
    // Before its first change in a level, a descendant gives a copy of its state (which it owns
    // from then on) when levels are pending: the copy becomes the innermost saved state.
    void Sauvegarder(TObjetTransactionnel* ACopie);

    int32_t FNbTransactionsEnAttente = 0;
    // The state at the innermost materialised level's start; its own FSauvegarde links the
    // enclosing level's.
    TObjetTransactionnel* FSauvegarde = nullptr;

private:
    // Lets go of the innermost saved state, whose enclosing one becomes current.
    void LibererSauvegarde();
};

// The transactional singletons of a base, one per class; owns them and hands every
// transaction step to each, in the order they were added.
class TCollectionSingletonsTransactionnels : public TObject
{
public:
    TCollectionSingletonsTransactionnels() = default;
    ~TCollectionSingletonsTransactionnels() override;
    TCollectionSingletonsTransactionnels(const TCollectionSingletonsTransactionnels&) = delete;
    TCollectionSingletonsTransactionnels& operator=(const TCollectionSingletonsTransactionnels&) = delete;

    // Replaces (and frees) the singleton of the same class.
    void Ajouter(TObjetTransactionnel* ASingleton);
    // Nil when none.
    TObjetTransactionnel* Singleton(std::type_index AClasse) const;
    int32_t Count() const { return int32_t(FSingletons.size()); }

    void Initialiser();
    void InitTransaction();
    void Commit();
    void Rollback();

private:
    // The step on each singleton, in the order they were added.
    void PourChacun(void (TObjetTransactionnel::*AEtape)());

    std::vector<std::pair<std::type_index, TObjetTransactionnel*>> FSingletons;
};

} // namespace orv
