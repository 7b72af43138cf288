/*
 * kdscan over a serial line: a kdscan-sim on a real pseudo-terminal, the
 * built kdscan opening its terminal as a person opens /dev/ttyUSB0.  Pages
 * come across byte for byte (the image data holds every byte value a line
 * discipline would otherwise turn or eat), the scanner's faults and Cancel
 * behave as on any device, and a silent line or one at the wrong speed is
 * named as such.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kdscan_run.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Page {
    const char* model;
    std::vector<std::string> options;
};

TEST(SerialLine, BothGenerationsScanTheSamePagesAsTheBuiltInScanner) {
    const Page pages[] = {
        {"KD-7310", {"--type", "full", "--resolution", "100"}},
        {"KD-7320", {"--type", "256", "--area", "0,0,400,300"}},
        {"KD-5210", {"--type", "grey256", "--area", "64,64,320,200"}},
        {"KD-5220", {"--type", "full", "--sequence", "page", "--area", "0,0,256,128"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.model);
        ScratchDirectory dir;
        // The simulator runs as a separate process, one for each model. The scan waits until it is
        // listening, as the terminal to open is known from it.
        SimulatorProcess line(dir.path(), {"--model", page.model}, SimulatorLine::PseudoTerminal);
        ASSERT_TRUE(line.listening()) << line.log();
        std::vector<std::string> over = {"scan", "--defaults", "--model", page.model, "-d", line.device()};
        over.insert(over.end(), page.options.begin(), page.options.end());
        // The copy is taken before the output name is added, so both runs share the model and
        // options exactly and then get a file name each.
        std::vector<std::string> here = over;
        over.push_back("line.pnm");
        // Element 5 is the value after -d: scan, --defaults, --model, the model's name and -d come
        // before it. A word added in front of it would move this index.
        here[5] = "sim";
        here.push_back("here.pnm");
        RunResult serial = runKdscan(dir.path(), over);
        ASSERT_EQ(serial.status, 0) << serial.err << line.log();
        RunResult builtIn = runKdscan(dir.path(), here);
        ASSERT_EQ(builtIn.status, 0) << builtIn.err;
        // Two empty or stunted files would be equal as well, so the size is checked before the
        // contents.
        EXPECT_GT(readFile(dir / "line.pnm").size(), 1000u);
        // Compared inside EXPECT_TRUE so that a mismatch prints this message and not two whole
        // binary pages.
        EXPECT_TRUE(readFile(dir / "line.pnm") == readFile(dir / "here.pnm")) << "the page crossed the line unchanged";
        EXPECT_FALSE(contains(line.log(), "garbled")) << line.log();
    }
}

TEST(SerialLine, TheLineRunsAtTheSpeedAndFlowControlGiven) {
    ScratchDirectory dir;
    // Both ends are told the same speed and flow control: the simulator by its options here,
    // kdscan by the settings after the device name.
    SimulatorProcess line(dir.path(), {"--baud", "115200", "--flow", "none"}, SimulatorLine::PseudoTerminal);
    ASSERT_TRUE(line.listening()) << line.log();
    RunResult r = runKdscan(dir.path(), {"scan", "--defaults", "--type", "mono", "-d",
                                         line.device() + ":baud=115200,flow=none", "page.pnm"});
    EXPECT_EQ(r.status, 0) << r.err << line.log();
    // P4 is the raw one-bit form of PNM, which is what a mono page must become. A missing or empty
    // file fails here too, without an exception.
    EXPECT_TRUE(readFile(dir / "page.pnm").compare(0, 3, "P4\n") == 0);
}

struct Fault {
    const char* fault;
    std::vector<std::string> options;
    const char* message;
    bool lineGoesSilent;   // the fault leaves the line dead, as a pulled cable does
};

TEST(SerialLine, TheScannersFaultsAreToldApartFromTheLine) {
    const Fault faults[] = {
        {"refuse:C", {}, "result 2: the scanner answered with something other than an acknowledgement", false},
        {"drop-in-unit:2", {}, "result 17: the line went silent: nothing came back on ", true},
        {"unit:not-ready", {"--source", "adf"}, "the feeder holds no sheet or is not ready", false},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.fault);
        ScratchDirectory dir;
        std::vector<std::string> sim = {"--fault", f.fault};
        // The feeder unit is fitted only for the case that scans from it, so that "not ready" is
        // about a unit that exists and not one that is absent.
        if (!f.options.empty()) sim.insert(sim.end(), {"--option-unit", "adf"});
        SimulatorProcess line(dir.path(), sim, SimulatorLine::PseudoTerminal);
        ASSERT_TRUE(line.listening()) << line.log();
        std::vector<std::string> args = {"scan", "--defaults", "-d", line.device()};
        args.insert(args.end(), f.options.begin(), f.options.end());
        args.push_back("page.png");
        RunResult r = runKdscan(dir.path(), args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, f.message)) << r.err;
        // The comparison works both ways: a dead line must be blamed, and a scanner that answers
        // with a refusal must not be mistaken for one.
        EXPECT_EQ(contains(r.err, "came back on"), f.lineGoesSilent)
            << "blamed on the line only when it is dead: " << r.err;
        EXPECT_TRUE(dir.names().empty()) << "no page, no scratch file";
    }
}

TEST(SerialLine, CancelStopsThePageAndLeavesTheLineUsable) {
    ScratchDirectory dir;
    SimulatorProcess line(dir.path(), {"--fault", "delay:30"}, SimulatorLine::PseudoTerminal);
    ASSERT_TRUE(line.listening()) << line.log();
    RunResult r = runKdscanInterrupted(dir.path(), {"scan", "--defaults", "-p", "-d", line.device(), "page.png"}, "%");
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(contains(r.err, "cancelled")) << r.err;
    EXPECT_TRUE(dir.names().empty());
    // The same simulator, still running with its delay, serves this scan. It succeeds only if the
    // cancel left both ends ready to start afresh; eight lines keep it short.
    RunResult again = runKdscan(
        dir.path(), {"scan", "--defaults", "--type", "mono", "--area", "0,0,64,8", "-d", line.device(), "again.pnm"});
    EXPECT_EQ(again.status, 0) << again.err << line.log();
}

// A terminal no scanner answers on: a pseudo-terminal whose master side
// is held open and never read.
struct DeadLine {
    int master = -1, slave = -1;
    std::string link;
    // openpty gives the terminal a name chosen by the system. The link puts a path chosen by the
    // test in front of it, which can then be passed to -d.
    explicit DeadLine(const std::string& path) : link(path) {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) symlink(name, link.c_str());
        // The slave end is closed so that kdscan opens it as its own. The master stays open until
        // the destructor, since a closed master would make the line hang up instead of staying
        // silent.
        close(slave);
    }
    ~DeadLine() {
        // The link lies beside the scratch directory and not inside it, so it is removed here.
        unlink(link.c_str());
        close(master);
    }
};

TEST(SerialLine, ASilentLineAndAWrongSpeedAreNamed) {
    ScratchDirectory dir;
    DeadLine silent(dir.path() + ".dead");
    // The simulator runs at 38400 while two of the three cases do not reach it. The third opens it
    // without a speed, and kdscan's default of 9600 then makes the bytes unreadable.
    SimulatorProcess fast(dir.path(), {"--baud", "38400"}, SimulatorLine::PseudoTerminal);
    ASSERT_TRUE(fast.listening()) << fast.log();
    // The first two cases use the same dead line. With flow control switched off, silence may also
    // mean a scanner waiting for RTS/CTS, so the message has to add that hint.
    struct Case {
        std::string device;
        const char* message;
    } cases[] = {
        {silent.link, "the line went silent: nothing came back on "},
        {silent.link + ":flow=none", "a scanner that uses RTS/CTS needs -d "},
        {fast.device(), "is not the scanner's protocol: the line is set to 9600 baud, 8 data bits, no parity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        RunResult scan = runKdscan(dir.path(), {"scan", "--defaults", "-d", c.device, "page.png"});
        EXPECT_EQ(scan.status, 1) << scan.err;
        EXPECT_TRUE(contains(scan.err, c.message)) << scan.err;
        // The device list must reach the same verdict as the scan. It reports it in its normal
        // output, while the scan uses the error output.
        RunResult list = runKdscan(dir.path(), {"-L", "-d", c.device});
        EXPECT_EQ(list.status, 1) << list.out;
        EXPECT_TRUE(contains(list.out, "as a serial line: ") && contains(list.out, c.message)) << list.out;
    }
    EXPECT_TRUE(contains(fast.log(), "the host's end of the line is set to 9600 baud")) << fast.log();
    // Same simulator, same terminal: the speed in the device name is what changes, which shows
    // that the failure above came from the speed alone.
    RunResult matched = runKdscan(dir.path(), {"scan", "--defaults", "--type", "mono", "--area", "0,0,64,8", "-d",
                                               fast.device() + ":baud=38400", "page.pnm"});
    EXPECT_EQ(matched.status, 0) << "at the scanner's speed the same line works: " << matched.err;
}

TEST(SerialLine, BadLineSettingsAreUsageErrors) {
    ScratchDirectory dir;
    struct Case {
        const char* device;
        const char* message;
    } cases[] = {
        {"/dev/ttyS0:baud=12345", "baud is a serial line speed"},
        {"/dev/ttyS0:flow=xon", "flow is rtscts or none"},
        {"/dev/ttyS0:parity=even", "unknown serial line option 'parity=even'"},
    };
    for (const Case& c : cases) {
        RunResult r = runKdscan(dir.path(), {"scan", "-d", c.device, "page.png"});
        // Status 2 marks a usage error, as against the 1 of a line that fails: a bad setting is
        // turned down for its wording, not for what the port does.
        EXPECT_EQ(r.status, 2) << c.device << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
}

}   // namespace
