#include "platform/rtl/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace orv {

namespace {
std::atomic<std::thread::id> GThreadPrincipal{};
}

void EnregistrerThreadPrincipal()
{
    GThreadPrincipal.store(std::this_thread::get_id());
}

std::thread::id MainThreadID()
{
    return GThreadPrincipal.load();
}

bool EstThreadPrincipal()
{
    return std::this_thread::get_id() == GThreadPrincipal.load();
}

void AbaisserPrioriteFilCourant()
{
    const pid_t fil = ::gettid();
    // -1 is a nice value too: only errno tells a failure.
    errno = 0;
    const int actuelle = ::getpriority(PRIO_PROCESS, id_t(fil));
    if (actuelle == -1 && errno != 0)
        return;
    (void)::setpriority(PRIO_PROCESS, id_t(fil), std::min(actuelle + EcartPrioriteTravauxDeFond, 19));
}

namespace {

// The system's record of a thread's scheduling (its first version, which every kernel that has
// the call reads): the C library has no wrapper for it.
struct TypeAttributsOrdonnancement
{
    uint32_t Taille = sizeof(TypeAttributsOrdonnancement);
    uint32_t Politique = 0;
    uint64_t Options = 0;
    int32_t Gentillesse = 0;
    uint32_t Priorite = 0;
    // For the ordinary policy: the slice asked, in nanoseconds (0: the system's default).
    uint64_t Duree = 0;
    uint64_t Echeance = 0;
    uint64_t Periode = 0;
};
static_assert(sizeof(TypeAttributsOrdonnancement) == 48);
// The system's SCHED_FLAG_RESET_ON_FORK (a kernel header's, which the C library's does not give).
constexpr uint64_t OptionRetourAuForkSysteme = 0x01;

bool LireAttributs(TypeAttributsOrdonnancement& AAttributs)
{
    return ::syscall(SYS_sched_getattr, 0, &AAttributs, unsigned(sizeof AAttributs), 0U) == 0;
}

// The slice ADuree (nanoseconds; 0: the system's default) for the calling thread under the
// ordinary policy, its nice value and reset-on-fork kept.
void DemanderTranche(TypeAttributsOrdonnancement& AAttributs, uint64_t ADuree)
{
    AAttributs.Taille = sizeof AAttributs;
    // Only what was asked of the thread at its fork is kept of its options.
    AAttributs.Options &= OptionRetourAuForkSysteme;
    AAttributs.Duree = ADuree;
    (void)::syscall(SYS_sched_setattr, 0, &AAttributs, 0U);
}

} // namespace

void RaccourcirTrancheFilCourant()
{
    TypeAttributsOrdonnancement attributs;
    if (!LireAttributs(attributs) || attributs.Politique != SCHED_OTHER)
        return;
    DemanderTranche(attributs, uint64_t(TrancheBoucleMicrosecondes) * 1000);
}

void RendreTrancheSystemeFilCourant()
{
    TypeAttributsOrdonnancement attributs;
    if (!LireAttributs(attributs) || attributs.Politique != SCHED_OTHER ||
        attributs.Duree != uint64_t(TrancheBoucleMicrosecondes) * 1000)
        return;
    DemanderTranche(attributs, 0);
}

int TrancheFilCourantMicrosecondes()
{
    TypeAttributsOrdonnancement attributs;
    return LireAttributs(attributs) ? int(attributs.Duree / 1000) : 0;
}

TIdentiteThread TIdentiteThread::Courante()
{
    // Destroyed by the thread's exit clean-up: the identities taken from it then expire.
    thread_local const std::shared_ptr<const int> jeton = std::make_shared<const int>(0);
    TIdentiteThread identite;
    identite.FJeton = jeton;
    return identite;
}

} // namespace orv
