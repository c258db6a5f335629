#include "platform/Unites.h"

#include <gtest/gtest.h>

using namespace orv;

// Caches that the font library keeps for the life of the process are not leaks of ours: the
// tests that show boxes on the offscreen platform load fonts. Nor is the default collator that Qt
// caches per thread for locale-aware comparisons: whether it is freed before the leak check
// depends on which tests ran before in the same process.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:QCollator::defaultCompare\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TPorteeUnites unites;
    return RUN_ALL_TESTS();
}
