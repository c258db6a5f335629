#include "platform/Unites.h"
#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <thread>

namespace orv {

TEST(Unites, PlatformInitialisationRecordsTheMainThread)
{
    EXPECT_TRUE(EstThreadPrincipal());
    bool ailleurs = true;
    std::thread t([&] { ailleurs = EstThreadPrincipal(); });
    t.join();
    EXPECT_FALSE(ailleurs);
}

TEST(Unites, SecondPassDoesNothingAndFinalisationWaitsForTheLastPass)
{
    // The test program initialised the units once already; a second pass must neither run
    // an initialisation again nor let the first finalisation undo them. Made from another
    // thread, a second run of the platform's initialisation would take that thread for the
    // main one.
    std::thread([] {
        InitialiserUnites();
        FinaliserUnites();
    }).join();
    EXPECT_TRUE(EstThreadPrincipal());
}

} // namespace orv
