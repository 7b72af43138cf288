/*
 * What the converter's tests share: a started platform, a fresh directory per
 * test, and the check that a conversion left no open file and no global block
 * behind.
 */
#ifndef TESTS_CONVERTER_CONVERTER_FIXTURE_H
#define TESTS_CONVERTER_CONVERTER_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform_testing.h"

namespace testfiles {

class ConverterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformStartHost(4096);
        PlatformClearFaults();
        char pattern[] = "/tmp/kd-converter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        globalBlocksBefore_ = PlatformLiveGlobalBlocks();
    }

    void TearDown() override {
        PlatformClearFaults();
        EXPECT_EQ(PlatformOpenDosHandles(), 0u) << "a file was left open";
        EXPECT_EQ(PlatformLiveGlobalBlocks(), globalBlocksBefore_) << "a global block was left allocated";
        std::filesystem::remove_all(directory_);
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    static bool exists(const std::string& p) {
        struct stat info;
        return lstat(p.c_str(), &info) == 0;
    }

    std::string directory_;
    DWORD globalBlocksBefore_ = 0;
};

}   // namespace testfiles

#endif
