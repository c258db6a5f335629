#include "platform/Unites.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TPorteeUnites unites;
    return RUN_ALL_TESTS();
}
