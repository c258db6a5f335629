#include "platform/rtl/RestitutionMemoire.h"

#include "platform/rtl/ArenesAllocateur.h"

#include <pthread.h>

#include <exception>
#include <vector>

namespace orv {

TRestitutionMemoire& TRestitutionMemoire::Instance()
{
    static TRestitutionMemoire instance;
    return instance;
}

TRestitutionMemoire::TRestitutionMemoire() : FRendre(RendreMemoireArenes) {}

TRestitutionMemoire::~TRestitutionMemoire()
{
    {
        const std::lock_guard verrou(FVerrou);
        FArret = true;
    }
    FChange.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TRestitutionMemoire::Demander()
{
    {
        const std::lock_guard verrou(FVerrou);
        FDemande = true;
        if (!FThread.joinable() && !FArret) {
            try {
                FThread = std::thread([this] { Boucle(); });
            } catch (const std::system_error&) {
                // Without a thread the memory merely stays with the allocator.
                FDemande = false;
                return;
            }
        }
    }
    FChange.notify_all();
}

uint64_t TRestitutionMemoire::Inscrire(std::function<void()> ALiberer)
{
    const std::lock_guard verrou(FVerrouLiberations);
    FLiberations.emplace(++FNumero, std::move(ALiberer));
    return FNumero;
}

void TRestitutionMemoire::Desinscrire(uint64_t ANumero)
{
    // Under the lock the trim's thread holds while it runs them: once withdrawn, never run again.
    const std::lock_guard verrou(FVerrouLiberations);
    FLiberations.erase(ANumero);
}

void TRestitutionMemoire::DefinirRestitution(std::function<void()> ARendre)
{
    const std::lock_guard verrou(FVerrou);
    FRendre = std::move(ARendre);
}

void TRestitutionMemoire::DefinirDelais(std::chrono::milliseconds ARegroupement, std::chrono::milliseconds ARelance)
{
    const std::lock_guard verrou(FVerrou);
    FRegroupement = ARegroupement;
    FRelanceDelai = ARelance;
}

uint64_t TRestitutionMemoire::Restitutions() const
{
    const std::lock_guard verrou(FVerrou);
    return FRestitutions;
}

void TRestitutionMemoire::Attendre()
{
    std::unique_lock verrou(FVerrou);
    FChange.wait(verrou, [this] { return FArret || (!FDemande && !FRelance && !FEnCours); });
}

void TRestitutionMemoire::Boucle()
{
    ::pthread_setname_np(::pthread_self(), "orv-restitution");
    // At the priority of the threads that allocate, never below: the trim holds each arena's
    // lock while it walks it, the loop's included, and a lower priority let the busy threads
    // preempt it there, the loop waiting on the lock meanwhile (118 ms beside four 199 MiB
    // frames, for 6 ms of trimming).
    std::unique_lock verrou(FVerrou);
    for (;;) {
        FChange.wait(verrou, [this] { return FArret || FDemande || FRelance; });
        if (FArret)
            return;
        // The asks that come meanwhile join this one; the follow-up waits longer, and a new
        // ask cuts it short.
        const bool relance = !FDemande;
        FChange.wait_for(verrou, relance ? FRelanceDelai : FRegroupement,
                         [this, relance] { return FArret || (relance && FDemande); });
        if (FArret)
            return;
        if (relance && FDemande)
            continue;
        FRelance = !relance;
        FDemande = false;
        FEnCours = true;
        const std::function<void()> rendre = FRendre;
        // Whoever asks meanwhile does not wait for the trim.
        verrou.unlock();
        try {
            const std::lock_guard liberations(FVerrouLiberations);
            for (const auto& [numero, liberer] : FLiberations)
                liberer();
        } catch (...) {
            // A cache that failed to let go keeps its blocks: nothing else depends on it.
        }
        if (rendre)
            rendre();
        verrou.lock();
        ++FRestitutions;
        FEnCours = false;
        FChange.notify_all();
    }
}

} // namespace orv
