#include "platform/rtl/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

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

TIdentiteThread TIdentiteThread::Courante()
{
    // Destroyed by the thread's exit clean-up: the identities taken from it then expire.
    thread_local const std::shared_ptr<const int> jeton = std::make_shared<const int>(0);
    TIdentiteThread identite;
    identite.FJeton = jeton;
    return identite;
}

} // namespace orv
