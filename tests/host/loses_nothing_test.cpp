/*
 * kdscan loses nothing and reports no wrong result as success: the built
 * tool run as a person runs it, against the built-in virtual scanner and a
 * kdscan-sim of another model on a socket.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "kdscan_run.h"

namespace {

// googletest builds a new fixture object for each test, so each starts with an empty dir_ and no
// saved configuration.
class LosesNothing : public ::testing::Test {
protected:
    RunResult scan(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> words = {"scan"};
        words.insert(words.end(), args.begin(), args.end());
        return runKdscan(dir_.path(), words, input);
    }
    void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    // Looks at standard error only; what a run prints on standard output has to be searched
    // separately.
    bool has(const RunResult& r, const std::string& text) { return r.err.find(text) != std::string::npos; }
    ScratchDirectory dir_;
};

// What a PNM header says: "P4 64 8" and the like, "" when it is no PNM.
std::string pnmHeader(const std::string& bytes) {
    // Reads three tokens separated by white space, so "P4\n64 8\n" gives "P4 64 8". The pixel data
    // is not looked at, and a header with a comment line before the size gives "".
    std::istringstream in(bytes);
    std::string magic;
    unsigned width = 0, height = 0;
    if (!(in >> magic >> width >> height) || magic.size() != 2 || magic[0] != 'P') return "";
    return magic + " " + std::to_string(width) + " " + std::to_string(height);
}

// A tiny page keeps the runs short: 64 x 8 pixels at one bit each are 64 bytes of PNM data.
constexpr const char* Small[] = {"--type", "mono", "--area", "0,0,64,8"};
// The extra arguments follow the fixed ones, so the output file name can come last.
std::vector<std::string> small(std::vector<std::string> more) {
    std::vector<std::string> args(std::begin(Small), std::end(Small));
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}   // namespace

TEST_F(LosesNothing, AFailedOrStoppedPageLeavesThePreviousFileAsItWasAndNoScratchFile) {
    struct Case {
        const char* file;
        int signal;   // 0: the link drops in the third block instead
    } cases[] = {
        {"old.bmp", 0},       {"old.png", 0},      {"old.pnm", 0},        {"old.bmp", SIGINT},
        {"old.png", SIGTERM}, {"old.pnm", SIGHUP}, {"old.scan", SIGTERM},
    };
    // Each case makes three checks after the broken run: the exit status, the old content, and a
    // directory holding that one file. A successful run to the same name then shows that the file
    // could have been replaced all along.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " signal " + std::to_string(c.signal));
        // A directory of its own for each case, so that the listing below can be compared with
        // exactly one name.
        ScratchDirectory dir;
        std::ofstream(dir / c.file) << "the previous content";
        RunResult r =
            c.signal == 0
                ? runKdscan(dir.path(), {"scan", "-d", "sim:fault=drop-in-unit:3", c.file})
                : runKdscanInterrupted(dir.path(), {"scan", "-p", "-d", "sim:fault=delay:30", c.file}, "%", c.signal);
        // A signalled run must really die of the signal, or exit with the matching number: 130 for
        // SIGINT, 143 for SIGTERM, 129 for SIGHUP.
        EXPECT_EQ(r.status, c.signal == 0 ? 1 : 128 + c.signal) << r.err;
        EXPECT_EQ(readFile(dir / c.file), "the previous content");
        EXPECT_EQ(dir.names(), std::vector<std::string>{c.file}) << "no scratch file beside it";
        RunResult again = runKdscan(dir.path(), {"scan", "--type", "mono", "--area", "0,0,64,8", c.file});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_NE(readFile(dir / c.file), "the previous content");
    }
}

TEST_F(LosesNothing, AFifoOrADeviceIsWrittenThroughAndNeverRemoved) {
    const std::string fifo = dir_ / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread
    // and must be started before the scan.
    std::thread reader([&] { received = readFile(fifo); });
    RunResult r = scan(small({fifo}));
    // A reader still waiting for a writer (nothing was written) is let go.
    int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // With O_NONBLOCK the open fails at once when nobody is reading, which is the normal case
    // after a good scan. If it succeeds, closing it gives the waiting reader its end of file, so
    // join() cannot hang.
    if (release >= 0) close(release);
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pnmHeader(received), "P4 64 8") << "a FIFO of no extension of ours gets PNM, as standard output does";
    // No reader is left at this point, so a plain blocking open of the FIFO for writing would hang
    // the run; the link drops in the first block and the run has to end with 1.
    RunResult failed = scan(small({"-d", "sim:fault=drop-in-unit:1", fifo}));
    EXPECT_EQ(failed.status, 1);
    struct stat info;
    // lstat looks at the name itself, so a link put in the FIFO's place would not pass for it.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is still there";

    // A node like /dev/null's, where this process may make one.
    const std::string device = dir_ / "null";
    // Device 1, 3 is the null device on Linux. Making a node usually takes root, so without that
    // right this part is passed over.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_EQ(scan(small({"--format", "pnm", device})).status, 0);
        EXPECT_EQ(scan(small({"-d", "sim:fault=drop-in-unit:1", "--format", "pnm", device})).status, 1);
        ASSERT_EQ(lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node is still there";
    }
    // The expected list has to be in the sorted order of names(), so "null" goes in front of
    // "pipe".
    std::vector<std::string> left = {"pipe"};
    if (fileExists(device)) left.insert(left.begin(), "null");
    EXPECT_EQ(dir_.names(), left) << "no scratch file";
}

TEST_F(LosesNothing, AFeederRunGoesOnPastNinetyNinePagesNumberingOn) {
    // The %03d pads to three digits, so sorting by name is also sorting by page: index 99 is
    // p100.pbm, the first page past ninety-nine.
    RunResult r = scan(small({"-d", "sim:sheets=120", "--source", "adf", "--batch=p%03d.pbm"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "the feeder is empty after 120 pages")) << r.err;
    const std::vector<std::string> names = dir_.names();
    ASSERT_EQ(names.size(), 120u);
    EXPECT_EQ(names.front(), "p001.pbm");
    EXPECT_EQ(names[99], "p100.pbm");
    EXPECT_EQ(names.back(), "p120.pbm");
    EXPECT_EQ(pnmHeader(readFile(dir_ / "p120.pbm")), "P4 64 8");
}

TEST_F(LosesNothing, OptionsAModelOrItsDeviceLacksAreRefusedBeforeScanning) {
    struct Case {
        std::vector<std::string> args;
        int status;
        // Status 2 goes with what the model itself can never do, status 1 with a unit that the
        // model supports but the simulated device does not have attached.
        const char* said;
    } cases[] = {
        {{"--model", "KD-5210", "--source", "adf"}, 2, "KD-5210 has no feeder; it scans from the document table only"},
        {{"--model", "KD-5220", "--source", "tpu"}, 2, "KD-5220 has no transparency unit"},
        {{"--model", "KD-5210", "--sharpness", "1"}, 2, "KD-5210 has no sharpness setting"},
        {{"--model", "KD-5220", "--scan-mode", "fast"}, 2, "KD-5220 has no scan modes"},
        {{"-d", "sim:unit=none", "--source", "adf"}, 1, "no feeder is attached to the KD-7310 on sim:unit=none"},
        {{"-d", "sim:unit=adf", "--source", "tpu"}, 1, "no transparency unit is attached"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("refused.pnm");
        RunResult r = scan(args);
        EXPECT_EQ(r.status, c.status) << c.said << "\n" << r.err;
        EXPECT_TRUE(has(r, c.said)) << r.err;
    }
    // Not one of the refused runs may have created refused.pnm, not even an empty one.
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(LosesNothing, ANewResolutionKeepsASavedBlocksAreaInPlaceOnTheGlass) {
    // This run both scans the whole glass and writes the block that the two later runs load from
    // the same directory, so it must succeed before they mean anything.
    ASSERT_EQ(scan({"--type", "mono", "--save-params", "block", "at100.pbm"}).status, 0);
    EXPECT_EQ(pnmHeader(readFile(dir_ / "at100.pbm")), "P4 848 1169");
    RunResult r = scan({"--params", "block", "--resolution", "300", "at300.pbm"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Three times 848 x 1169 would be 2544 x 3507. The expected size is slightly larger because it
    // is the whole glass at 300, not a multiple of the saved pixels.
    EXPECT_EQ(pnmHeader(readFile(dir_ / "at300.pbm")), "P4 2552 3508") << "the whole glass, not its top-left third";
    EXPECT_TRUE(has(r, "rescaled")) << r.err;
    // The same block and resolution, but with an area on the command line: it wins over the saved
    // one, is taken in pixels of the new resolution, and so needs no rescaling message.
    RunResult chosen = scan({"--params", "block", "--resolution", "300", "--area", "0,0,64,8", "chosen.pbm"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(pnmHeader(readFile(dir_ / "chosen.pbm")), "P4 64 8") << "an area given stays as given";
    EXPECT_FALSE(has(chosen, "rescaled"));
}

TEST_F(LosesNothing, AModelThatDoesNotFitTheDeviceIsNamedWithTheCommandThatShowsIt) {
    SimulatorProcess earlier(dir_.path(), {"--model", "KD-5220"});
    ASSERT_TRUE(earlier.listening());
    // No --model is given, so kdscan expects its default, and the KD-5220 behind the socket does
    // not match it.
    RunResult r = scan(small({"-d", earlier.device(), "page.pnm"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "answers as a scanner of the earlier generation")) << r.err;
    // The advice must repeat the device exactly as given, so that the command can be copied; the
    // -L run below then carries out that very command.
    EXPECT_TRUE(has(r, "kdscan -L -d " + earlier.device())) << r.err;
    EXPECT_FALSE(has(r, "cable")) << r.err;
    RunResult list = runKdscan(dir_.path(), {"-L", "-d", earlier.device()});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("earlier generation (KD-5210, KD-5220)"), std::string::npos) << list.out;

    // The simulator's socket and log are named after its directory, and the first one is still
    // running, so the second needs a directory of its own. Declared before newer, it is also
    // destroyed after it.
    ScratchDirectory other;
    SimulatorProcess newer(other.path(), {"--model", "KD-7310"});
    ASSERT_TRUE(newer.listening());
    // The opposite mismatch: an older model is asked for and a newer one answers.
    RunResult reverse = scan(small({"-d", newer.device(), "--model", "KD-5210", "page.pnm"}));
    EXPECT_EQ(reverse.status, 1);
    EXPECT_TRUE(has(reverse, "answers as a scanner of the option-unit generation")) << reverse.err;
    EXPECT_TRUE(has(reverse, "not as a KD-5210")) << reverse.err;
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(LosesNothing, MessagesSpeakThePersonsUnitsAndNameTheRealCause) {
    // Root is not stopped by permission bits, so root gets a path in /sys, where the kernel itself
    // refuses new files. Other users get a directory of mode 0500, which can be listed and entered
    // but not written to.
    const std::string unwritable = geteuid() == 0 ? "/sys/page.pnm" : dir_ / "locked/page.pnm";
    if (geteuid() != 0) {
        mkdir((dir_ / "locked").c_str(), 0500);
    }
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {{"-x", "220", "wide.pnm"},
         2,
         "-x 220 mm is outside 2.0..215.9 mm: the document table (215.9 x 296.9 mm at this resolution and zoom) leaves "
         "215.9 mm right of -l 0 mm"},
        {{"-l", "300", "far.pnm"}, 2, "-l 300 mm starts beyond the document table's"},
        {{""}, 2, "the output file name is empty"},
        {small({unwritable}), 1, "permission denied"},
        {small({std::string(300, 'n') + ".pnm"}), 1, "is too long"},
        {small({"-d", "sim:sheets=3,fault=jam:2", "--source", "adf", "--batch=jam%d.pnm"}), 1, "paper jam"},
        {small({"-d", "sim:sheets=0", "--source", "adf", "empty.pnm"}), 1, "the feeder holds no sheet"},
        // What the document kept is told inside the failure's sentence.
        {small({"-d", "sim:sheets=3,fault=jam:2", "--source", "adf", "jam.pdf"}), 1,
         "start a new run; jam.pdf holds the 1 page scanned before it.\n"},
    };
    // Besides the expected words, each message is checked for advice that would mislead: none of
    // these failures has to do with a full disk or a loose cable.
    for (const Case& c : cases) {
        RunResult r = scan(c.args);
        EXPECT_EQ(r.status, c.status) << c.said << "\n" << r.err;
        EXPECT_TRUE(has(r, c.said)) << r.err;
        EXPECT_FALSE(has(r, "free disk space")) << r.err;
        EXPECT_FALSE(has(r, "check the cable")) << r.err;
    }
    // The jam strikes at sheet 2, so sheet 1 was complete; %d without padding names it jam1.pnm.
    EXPECT_TRUE(fileExists(dir_ / "jam1.pnm")) << "the page before the jam is kept";
    RunResult preview = runKdscan(dir_.path(), {"setup", "--preview", "-d", "sim:fault=refuse:C"});
    EXPECT_EQ(preview.status, 1);
    EXPECT_TRUE(has(preview, "ｽｷｬﾅの準備ができていません")) << "the driver's own message: " << preview.err;
}

TEST_F(LosesNothing, KdWritesWhereThePersonStands) {
    // Changes this process's own environment, which spawn copies for the child.
    setenv("KD_BUILD_DIR", KD_BINARY_DIR, 1);   // the tree under test, built already
    // The tree keeps its own configuration (a sanitizer tree is not made over
    // into a plain one while its tests run from it).
    const std::string cache = std::string(KD_BINARY_DIR) + "/CMakeCache.txt";
    // Taken before the run, since the comparison at the end needs the earlier content.
    const std::string configured = readFile(cache);
    // The script lies in the source tree but runs with dir_ as its working directory, so the
    // relative name here.pnm must end up in dir_ and not in either tree.
    RunResult r = runProgram(std::string(KD_SOURCE_DIR) + "/kd", dir_.path(),
                             {"scan", "--type", "mono", "--area", "0,0,64,8", "here.pnm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pnmHeader(readFile(dir_ / "here.pnm")), "P4 64 8");
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole cache
    // files.
    EXPECT_TRUE(readFile(cache) == configured) << "./kd scan configured the tree anew";
}
