/*
 * The driver's command side against the virtual scanner: the installed
 * units GETSCANNERINFO reports, in process and over the Unix socket to a
 * kdscan-sim in a process of its own.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "driver_fixture.h"
#include "simulator/virtual_scanner.h"

namespace {

constexpr unsigned OptionUnitsInstalled = 0x15;

// 0xFF stands for no block at all. It is none of the values the tests expect (0, 1 or 2), so a
// failed call cannot pass for a scanner without units.
BYTE installedUnits(LoadedDriver& driver) {
    HGLOBAL info = driver.entry().getScannerInfo();
    if (info == 0) return 0xFF;
    return blockBytes(info, 256)[OptionUnitsInstalled];
}

// kdscan-sim serving one scanner on a socket in a fresh directory.
class SimulatorProcess {
public:
    // mkdtemp writes the generated name into its argument, so the pattern has to be a writable
    // array. The fresh directory keeps the socket paths of different simulators apart.
    explicit SimulatorProcess(const std::vector<std::string>& options) {
        char pattern[] = "/tmp/kd-sim-XXXXXX";
        directory_ = mkdtemp(pattern);
        socket_ = directory_ + "/scanner";
        std::vector<std::string> args = {KD_BINARY_DIR "/bin/kdscan-sim", "--listen", socket_};
        args.insert(args.end(), options.begin(), options.end());
        pid_ = fork();
        // In the child, execv needs a null-terminated array of pointers, which here point into
        // args. If execv returns it has failed, and _exit leaves without running the test
        // process's exit handlers.
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Waits up to 200 x 10 ms, about two seconds, for the socket to appear. Running out of
        // time raises nothing here, so a test has to check ready() before it uses the address.
        for (int i = 0; i < 200 && !ready(); i++) usleep(10000);
    }
    // The process is stopped and reaped before its socket is removed, and the socket goes before
    // the directory because rmdir takes only an empty one. After a failed fork the pid is -1, and
    // kill with -1 would signal every process the user may signal, hence the check.
    ~SimulatorProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unlink(socket_.c_str());
        rmdir(directory_.c_str());
    }
    bool ready() const {
        struct stat info;
        return stat(socket_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
    }
    std::string address() const { return "unix:" + socket_; }

private:
    std::string directory_, socket_;
    pid_t pid_ = -1;
};

class ScannerLink : public ::testing::Test {
protected:
    void SetUp() override { startTestHost(); }
    void TearDown() override { EXPECT_EQ(PlatformOpenDevices(), 0u) << "every exchange closed its channel"; }
};

}   // namespace

TEST_F(ScannerLink, GetScannerInfoReportsTheUnitsTheScannerHas) {
    struct Case {
        simulator::OptionUnit unit;
        BYTE reported;
    } cases[] = {{simulator::OptionUnit::None, 0},
                 {simulator::OptionUnit::Feeder, 1},
                 {simulator::OptionUnit::TransparencyUnit, 2}};
    for (const Case& c : cases) {
        // The driver is loaded before the scanner is installed and is then asked twice. Going from
        // 1 or 2 back to 0 shows that the byte is not remembered from the earlier call.
        LoadedDriver driver("KD-7310");
        ASSERT_TRUE(driver.loaded());
        simulator::ScannerConfig config;
        config.optionUnit = c.unit;
        simulator::VirtualScanner scanner(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", scanner));
        EXPECT_EQ(installedUnits(driver), c.reported);
        DosRemoveDevice("KDSCAN$$");
        EXPECT_EQ(installedUnits(driver), 0) << "with the scanner gone the block says none";
    }
}

TEST_F(ScannerLink, TheEarlierGenerationKeepsItsBlockAsMade) {
    LoadedDriver driver("KD-5210");
    ASSERT_TRUE(driver.loaded());
    EXPECT_EQ(installedUnits(driver), 0);
    EXPECT_EQ(PlatformOpenDosHandles(), 0u) << "nothing is asked of the scanner";
}

TEST_F(ScannerLink, TheSameExchangesPassOverTheSocketToAnotherProcess) {
    SimulatorProcess simulator({"--model", "KD-7310", "--option-unit", "adf"});
    ASSERT_TRUE(simulator.ready());
    ASSERT_TRUE(DosInstallDeviceAt("KDSCAN$$", simulator.address().c_str()));
    {
        LoadedDriver driver("KD-7310");
        ASSERT_TRUE(driver.loaded());
        EXPECT_EQ(installedUnits(driver), 1);
        HGLOBAL params = driver.entry().getScannerParms(1);
        std::vector<BYTE> p = blockBytes(params, 64);
        p[0x00] = 0x01;
        p[0x01] = 0x00;   // a small monochrome page
        // Width and height are words with the low byte first: 64, 0 is 64 pixels and 16, 0 is 16
        // lines.
        p[0x11] = 64;
        p[0x12] = 0;
        p[0x13] = 16;
        p[0x14] = 0;
        HGLOBAL block = blockWith(p);
        ASSERT_EQ(driver.entry().setScannerParms(block, 0), 0);
        GlobalFree(block);
        char pattern[] = "/tmp/kd-socket-page-XXXXXX";
        int fd = mkstemp(pattern);
        close(fd);
        EXPECT_EQ(driver.entry().getImage(pattern, 0, 0), 0);
        struct stat info;
        ASSERT_EQ(stat(pattern, &info), 0);
        // 118 is the 54 bytes ahead of the colour table plus the 64-byte copy of the parameters, 8
        // is a table of two colours, and 64 pixels at one bit make 8 bytes for each of the 16
        // rows: 254 in all.
        EXPECT_EQ(info.st_size, 118 + 8 + 8 * 16);
        unlink(pattern);
    }
    DosRemoveDevice("KDSCAN$$");
}

namespace {

// The letters of the ESC commands the driver sent, in order.
std::string escapeLetters(const simulator::Transcript& transcript) {
    std::string letters;
    // A line such as "> 1B 43" yields hex 43, the letter C. Lines that begin otherwise, such as a
    // command's parameters, are skipped, and the length check makes sure both digits are there.
    for (const std::string& line : transcript.lines())
        if (line.rfind("> 1B ", 0) == 0 && line.size() >= 7)
            letters += static_cast<char>(std::stoi(line.substr(5, 2), nullptr, 16));
    return letters;
}

}   // namespace

TEST_F(ScannerLink, APageSendsTheSettingsOfItsGenerationInOrder) {
    // The later model asks for the status (f) before and after its settings and sends d before the
    // start G. The earlier one sends no f or d, and its settings lack Q and g.
    struct Case {
        const char* model;
        const char* letters;   // status, settings, status, block size, start
    } cases[] = {{"KD-7310", "fCDRHABLZMQgfdG"}, {"KD-5210", "CDRHABLZMG"}};
    for (const Case& c : cases) {
        LoadedDriver driver(c.model);
        ASSERT_TRUE(driver.loaded());
        simulator::ScannerConfig config;
        config.model = c.model;
        simulator::VirtualScanner scanner(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", scanner));
        std::vector<BYTE> p = blockBytes(driver.entry().getScannerParms(1), 64);
        p[0x00] = 0x01;
        p[0x01] = 0x00;
        p[0x11] = 64;
        p[0x12] = 0;
        p[0x13] = 8;
        p[0x14] = 0;
        HGLOBAL block = blockWith(p);
        ASSERT_EQ(driver.entry().setScannerParms(block, 0), 0);
        GlobalFree(block);
        char pattern[] = "/tmp/kd-settings-XXXXXX";
        close(mkstemp(pattern));
        EXPECT_EQ(driver.entry().getImage(pattern, 0, 0), 0) << c.model;
        unlink(pattern);
        EXPECT_EQ(escapeLetters(scanner.transcript()), c.letters) << scanner.transcript().text();
        DosRemoveDevice("KDSCAN$$");
    }
}
