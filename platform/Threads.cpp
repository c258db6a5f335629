/*
 * Remembers one thread's id process-wide so that other code can compare against it.
 */
#include "platform/Threads.h"

#include <atomic>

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
    // False everywhere before registration: a default id matches no running thread.
    return std::this_thread::get_id() == GThreadPrincipal.load();
}
