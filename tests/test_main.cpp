// The start of every test program: the platform's test switches on (a
// loop that waits for input no script gives fails loudly, the clock moves
// only with scripted waits), then the tests.
#include <gtest/gtest.h>

#include "platform/automation.h"

int main(int argc, char** argv) {
    PlatformSetTestSwitches(PLATFORM_TEST_SWITCHES);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
