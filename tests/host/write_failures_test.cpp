/*
 * What kdscan does when writing fails or is stopped: a full disk or a
 * read-only place named as such, Ctrl+C while a page is being written, and
 * a Ctrl+C that was never meant for it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "kdscan_run.h"

namespace {

class WriteFailures : public ::testing::Test {
protected:
    bool has(const RunResult& r, const std::string& text) { return r.err.find(text) != std::string::npos; }
    // kdscan with `directory` a full 64 KB file system of its own, in a
    // mount namespace of the run's own; false when this process may not make one.
    bool runOnFullFileSystem(const std::string& directory, const std::vector<std::string>& args, RunResult& r) {
        std::vector<std::string> words = {"--mount",
                                          "--",
                                          "/bin/sh",
                                          "-c",
                                          "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; "
                                          "head -c 70000 /dev/zero > \"$1/fill\" 2>/dev/null; rm -f \"$1/.keep\"; "
                                          "shift; exec \"$@\"",
                                          "sh",
                                          directory,
                                          kdscanPath()};
        words.insert(words.end(), args.begin(), args.end());
        r = runProgram("/usr/bin/unshare", dir_.path(), words);
        return r.status != 99 && r.err.find("unshare failed") == std::string::npos;
    }
    ScratchDirectory dir_;
};

}   // namespace

TEST_F(WriteFailures, AFullDeviceIsNamedAndNothingIsReportedAsSaved) {
    // A node like /dev/full's of the test's own where it may make one, so a
    // fault that removed its destination could not remove the machine's.
    std::string device = dir_ / "full-device";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) device = "/dev/full";
    ASSERT_EQ(
        runKdscan(dir_.path(), {"scan", "--format", "scan", "--type", "mono", "--area", "0,0,64,8", "page.dib"}).status,
        0);
    const std::vector<std::vector<std::string>> lines = {
        {"scan", "--type", "mono", "--area", "0,0,64,8", "--save-params", device, "kept.pnm"},
        {"setup", "--save-params", device},
        {"scan", "--type", "mono", "--area", "0,0,64,8", "--format", "png", device},
        {"convert", "page.dib", device},
    };
    for (const auto& line : lines) {
        RunResult r = runKdscan(dir_.path(), line);
        EXPECT_EQ(r.status, 1) << line[0] << " " << line.back() << "\n" << r.err;
        EXPECT_TRUE(has(r, "No space left on device")) << r.err;
    }
}

TEST_F(WriteFailures, AFullFileSystemIsNamedAndLeavesNoFile) {
    const std::string full = dir_ / "full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    ASSERT_EQ(runKdscan(dir_.path(), {"scan", "--format", "scan", "--area", "0,0,400,300", "page.dib"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        // the driver's own free-space check, with the figures
        {{"scan", "--area", "0,0,400,300", full + "/page.png"}, "not enough free disk space for the scan file"},
        {{"scan", "--area", "0,0,400,300", "--format", "pdf", full + "/page.pdf"}, "0.0 MB free on the file system of"},
        {{"scan", "--type", "mono", "--area", "0,0,64,8", "--save-params", full + "/block", dir_ / "ok.pnm"},
         "No space left on device"},
        {{"convert", dir_ / "page.dib", full + "/page.bmp"}, "no space left on the file system of "},
    };
    for (const Case& c : cases) {
        RunResult r;
        if (!runOnFullFileSystem(full, c.args, r)) GTEST_SKIP() << "no mount namespace for this process: " << r.err;
        EXPECT_EQ(r.status, 1) << c.args.back() << "\n" << r.err;
        EXPECT_TRUE(has(r, c.said)) << r.err;
        EXPECT_EQ(readFile(full + "/page.png") + readFile(full + "/page.bmp"), "") << "nothing written";
    }
}

TEST_F(WriteFailures, CtrlCWhileAPageIsWrittenStopsTheWritingAndLeavesNoFile) {
    for (const char* name : {"big.pnm", "big.png", "big.pdf"}) {
        SCOPED_TRACE(name);
        RunResult r = runKdscanInterrupted(dir_.path(), {"scan", "-p", "--resolution", "300", name}, "writing", SIGINT);
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_TRUE(has(r, "not finished and is not kept")) << r.err;
        EXPECT_TRUE(dir_.names().empty()) << "no file, no scratch file";
    }
}

TEST_F(WriteFailures, ACtrlCIgnoredWhenKdscanStartsStaysIgnored) {
    // A background job of a non-interactive shell starts with SIGINT ignored.
    RunResult r = runProgramInterrupted("/bin/sh", dir_.path(),
                                        {"-c", "trap '' INT; exec \"$@\"", "sh", kdscanPath(), "scan", "-p", "-d",
                                         "sim:fault=delay:20", "--type", "mono", "--area", "0,0,64,64", "page.pbm"},
                                        "%", SIGINT);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir_ / "page.pbm").substr(0, 9), "P4\n64 64\n");
}
