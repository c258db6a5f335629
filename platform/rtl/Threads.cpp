#include "platform/rtl/Threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace orv {

namespace {

std::atomic<std::thread::id> GThreadPrincipal{};

// The system's scheduling attributes, as its sched_setattr takes them (the C library has no
// wrapper for it).
struct TypeAttributsOrdonnancement
{
    uint32_t Taille;
    uint32_t Politique;
    uint64_t Drapeaux;
    int32_t Niceness;
    uint32_t Priorite;
    uint64_t Duree;
    uint64_t Echeance;
    uint64_t Periode;
    uint32_t UtilisationMin;
    uint32_t UtilisationMax;
};

constexpr uint32_t PolitiqueNormale = 0; // SCHED_OTHER
constexpr uint64_t RemiseAZeroALaCreation = 1; // SCHED_FLAG_RESET_ON_FORK

bool LireAttributs(TypeAttributsOrdonnancement& AAttributs)
{
    AAttributs = {};
    return ::syscall(SYS_sched_getattr, 0, &AAttributs, unsigned(sizeof AAttributs), 0U) == 0;
}

} // namespace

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

TIdentiteThread TIdentiteThread::Courante()
{
    // Destroyed by the thread's exit clean-up: the identities taken from it then expire.
    thread_local const std::shared_ptr<const int> jeton = std::make_shared<const int>(0);
    TIdentiteThread identite;
    identite.FJeton = jeton;
    return identite;
}


bool CederPrioriteThread(int ANiceness)
{
    // Never less than it has: a process started nicer keeps its threads as nice.
    const int actuelle = NicenessThread();
    if (errno != 0 || actuelle >= ANiceness)
        return errno == 0;
    // PRIO_PROCESS with the thread's own number: the niceness of that thread alone.
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), ANiceness) == 0;
}

bool RaccourcirTrancheThread(uint64_t ANanosecondes)
{
    TypeAttributsOrdonnancement attributs;
    if (!LireAttributs(attributs) || attributs.Politique != PolitiqueNormale)
        return false;
    // Its niceness kept; only the slice it asks for changes. The threads it starts later (the
    // long work's) are given the system's slice, not this one.
    attributs.Taille = sizeof attributs;
    attributs.Drapeaux = RemiseAZeroALaCreation;
    attributs.Duree = ANanosecondes;
    return ::syscall(SYS_sched_setattr, 0, &attributs, 0U) == 0;
}

int NicenessThread()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

uint64_t TrancheThread()
{
    TypeAttributsOrdonnancement attributs;
    return LireAttributs(attributs) ? attributs.Duree : 0;
}

} // namespace orv
