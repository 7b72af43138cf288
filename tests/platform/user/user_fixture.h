// The host started once with the tests' own dialog templates, and a check
// that every test leaves no window and no scripted input behind.
#ifndef TESTS_PLATFORM_USER_USER_FIXTURE_H
#define TESTS_PLATFORM_USER_USER_FIXTURE_H

#include <gtest/gtest.h>

#include "platform.h"
#include "platform_testing.h"

HINSTANCE testHost();

class UserTest : public ::testing::Test {
protected:
    void SetUp() override { host = testHost(); }
    void TearDown() override {
        EXPECT_EQ(PlatformScriptPending(), 0u) << "script not used up";
        PlatformScriptClear();
        PlatformFlushMessages();
        EXPECT_EQ(PlatformLiveWindows(), 0u) << "windows left behind";
    }
    HINSTANCE host = 0;
};

#endif
