/*
 * The writers stream: writing an A4 page at 300 dpi (a 26 MB scan file)
 * must take hardly more memory than writing a thumbnail.  Each document is
 * written by a process of its own (bench/output_bench), whose peak resident
 * memory the kernel reports when it ends.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

// A few rows of the page and the libraries' own buffers fit in this; the
// page itself (26 MB) does not.
constexpr long GrowthAllowedKb = 4 * 1024;

long peakKb(const std::vector<std::string>& words) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

class WriterMemoryTest : public OutputTest {};

TEST_F(WriterMemoryTest, AnA4PageTakesNoMoreMemoryThanAThumbnail) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
    const std::string tool = std::string(KD_BINARY_DIR) + "/bin/output_bench";
    const std::string thumbnail = scanFile({0x0108, 208, 292, 300, 300, 100, 100}, "thumbnail.bmp");
    const std::string a4 = scanFile({0x0108, 2552, 3508, 300, 300, 100, 100}, "a4.bmp");
    for (const char* format : {"pnm", "png", "tiff", "jpeg", "pdf"}) {
        SCOPED_TRACE(format);
        const long small = peakKb({tool, format, path("small"), thumbnail});
        const long large = peakKb({tool, format, path("large"), a4});
        ASSERT_GT(small, 0);
        ASSERT_GT(large, 0);
        EXPECT_LT(large - small, GrowthAllowedKb) << "thumbnail " << small << " KB, A4 " << large << " KB";
    }
}

}   // namespace
}   // namespace outputtest
