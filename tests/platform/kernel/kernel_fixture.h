/* The host every kernel test runs in, and a check that a test left nothing behind. */
#ifndef TESTS_PLATFORM_KERNEL_FIXTURE_H
#define TESTS_PLATFORM_KERNEL_FIXTURE_H

#include <gtest/gtest.h>

#include "platform_testing.h"

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        static HINSTANCE host = PlatformStartHost(4096);
        host_ = host;
        PlatformClearFaults();
        globals_ = PlatformLiveGlobalBlocks();
        locals_ = PlatformLiveLocalBlocks(0);
        dosHandles_ = PlatformOpenDosHandles();
    }
    void TearDown() override {
        PlatformClearFaults();
        EXPECT_EQ(PlatformLiveGlobalBlocks(), globals_);
        EXPECT_EQ(PlatformLiveLocalBlocks(0), locals_);
        EXPECT_EQ(PlatformOpenDosHandles(), dosHandles_);
    }
    HINSTANCE host_ = 0;

private:
    DWORD globals_ = 0, locals_ = 0, dosHandles_ = 0;
};

#endif
