#include "platform/rtl/Threads.h"

#include <atomic>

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

TIdentiteThread TIdentiteThread::Courante()
{
    // Destroyed by the thread's exit clean-up: the identities taken from it then expire.
    thread_local const std::shared_ptr<const int> jeton = std::make_shared<const int>(0);
    TIdentiteThread identite;
    identite.FJeton = jeton;
    return identite;
}

} // namespace orv
