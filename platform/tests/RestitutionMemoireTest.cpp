#include "platform/rtl/RestitutionMemoire.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace orv {

// The trim holds each arena's lock while it walks it, the loop thread's arena included: run
// behind the other threads, it was preempted there by the busy ones and the loop waited on the
// lock for as long (118 ms beside four large frames). Its thread keeps the priority of the
// threads that ask for it.
TEST(RestitutionMemoire, LaRestitutionTourneALaPrioriteDeCeuxQuiLaDemandent)
{
    errno = 0;
    const int demandeur = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    std::mutex verrou;
    std::optional<int> priorite;
    TRestitutionMemoire restitution;
    restitution.DefinirDelais(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    restitution.DefinirRestitution([&] {
        // On Linux, a thread's own niceness.
        const std::lock_guard garde(verrou);
        priorite = ::getpriority(PRIO_PROCESS, 0);
    });
    restitution.Demander();
    restitution.Attendre();
    const std::lock_guard garde(verrou);
    ASSERT_TRUE(priorite.has_value());
    EXPECT_EQ(*priorite, demandeur);
}

} // namespace orv
