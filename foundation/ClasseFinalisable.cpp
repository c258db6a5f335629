/*
 * Runs registered class finalisers last first, and builds a mutex in raw storage on first entry.
 * FEtat coordinates that mutex: Entrer counts itself in before building or locking. After a
 * finalisation request, the Sortir that leaves nobody inside destroys it, and a later Entrer
 * builds it again.
 */
#include "foundation/ClasseFinalisable.h"

#include <new>
#include <thread>

namespace orv {

namespace {
std::vector<TypeClasseFinalisable>& ListeFinalisation()
{
    static std::vector<TypeClasseFinalisable> liste;
    return liste;
}
} // namespace

void TClasseFinalisable::InscrireFinalisation(TypeClasseFinalisable AClasse)
{
    ListeFinalisation().push_back(AClasse);
}

std::vector<TypeClasseFinalisable> TClasseFinalisable::ClassesInscrites()
{
    return ListeFinalisation();
}

void TClasseFinalisable::FinaliserClasses()
{
    auto& liste = ListeFinalisation();
    int reentrees = 0;
    while (!liste.empty()) {
        // Copied and removed before the call, because Finaliser may register classes and so move
        // the list's storage.
        TypeClasseFinalisable classe = liste.back();
        liste.pop_back();
        size_t tailleApresRetrait = liste.size();
        try {
            if (classe.Finaliser)
                classe.Finaliser();
        } catch (...) {
            // One singleton failing to let go must not keep the others alive.
        }
        // A list longer than after the removal means the finaliser registered something; the 101st
        // such call ends the loop and the rest is dropped unrun.
        if (liste.size() > tailleApresRetrait && ++reentrees > ReentreesMaximum)
            break;
    }
    liste.clear();
}

TypeSectionCritiqueDifferee::~TypeSectionCritiqueDifferee()
{
    if (FEtat.load() & Initialisee)
        Section().~recursive_mutex();
}

void TypeSectionCritiqueDifferee::Entrer()
{
    FEtat.fetch_add(1);
    while (!(FEtat.load() & Initialisee)) {
        // Claims the right to build: only a thread that finds no other claim may construct the
        // mutex, the others yield and retry.
        uint32_t avant = FEtat.fetch_add(UnInitialisant);
        if ((avant & MasqueInitialisants) != 0) {
            std::this_thread::yield();
        } else if (!(avant & Initialisee)) {
            new (FSection) std::recursive_mutex();
            FEtat.fetch_or(Initialisee);
        }
        FEtat.fetch_sub(UnInitialisant);
    }
    Section().lock();
}

void TypeSectionCritiqueDifferee::Sortir()
{
    Section().unlock();
    uint32_t apres = FEtat.fetch_sub(1) - 1;
    if (apres == (FinalisationDemandee | Initialisee)) {
        uint32_t attendu = FinalisationDemandee | Initialisee;
        // Fails if a thread has entered since. Otherwise it clears Initialisee and takes a claim,
        // so newcomers wait until the mutex is destroyed.
        if (FEtat.compare_exchange_strong(attendu, FinalisationDemandee | UnInitialisant)) {
            Section().~recursive_mutex();
            FEtat.fetch_sub(UnInitialisant);
        }
    }
}

void TypeSectionCritiqueDifferee::DemanderFinalisation()
{
    bool attendu = false;
    if (FFinalisationDemandee.compare_exchange_strong(attendu, true))
        FEtat.fetch_or(FinalisationDemandee);
}

} // namespace orv
