#include "platform/rtl/Threads.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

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

bool LireAttributs(TypeAttributsOrdonnancement& AAttributs, pid_t AFil = 0)
{
    return ::syscall(SYS_sched_getattr, AFil, &AAttributs, unsigned(sizeof AAttributs), 0U) == 0;
}

// The slice ADuree (nanoseconds; 0: the system's default) for the calling thread under the
// ordinary policy, its nice value and reset-on-fork kept (a thread may not clear that option
// without privilege once it is set).
bool DemanderTranche(TypeAttributsOrdonnancement& AAttributs, uint64_t ADuree)
{
    AAttributs.Taille = sizeof AAttributs;
    AAttributs.Options &= OptionRetourAuForkSysteme;
    AAttributs.Duree = ADuree;
    return ::syscall(SYS_sched_setattr, 0, &AAttributs, 0U) == 0;
}

} // namespace

void RaccourcirTrancheFilCourant()
{
    TypeAttributsOrdonnancement attributs;
    if (!LireAttributs(attributs) || attributs.Politique != SCHED_OTHER || attributs.Gentillesse < 0)
        return;
    // Set at the thread's own slice, so that the threads and processes it starts from now on do
    // not take its short one: one place for all of them, those a later change adds included.
    attributs.Options |= OptionRetourAuForkSysteme;
    (void)DemanderTranche(attributs, uint64_t(TrancheBoucleMicrosecondes) * 1000);
}

int TrancheFilMicrosecondes(int AFil)
{
    TypeAttributsOrdonnancement attributs;
    return LireAttributs(attributs, pid_t(AFil)) ? int(attributs.Duree / 1000) : 0;
}

bool DemanderTrancheFilCourant(int AMicrosecondes)
{
    TypeAttributsOrdonnancement attributs;
    return LireAttributs(attributs) && attributs.Politique == SCHED_OTHER &&
           DemanderTranche(attributs, uint64_t(std::max(AMicrosecondes, 0)) * 1000);
}

int64_t AttenteProcesseurFilCourantNs()
{
    // Three numbers: the time run, the time waited on a run queue, the turns run.
    const int fichier = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fichier < 0)
        return -1;
    char texte[96];
    const ssize_t lu = ::read(fichier, texte, sizeof texte - 1);
    ::close(fichier);
    if (lu <= 0)
        return -1;
    texte[lu] = '\0';
    unsigned long long couru = 0, attendu = 0;
    if (std::sscanf(texte, "%llu %llu", &couru, &attendu) != 2)
        return -1;
    return int64_t(attendu);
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
