/*
 * The fault matrix's host: a driver loaded through the platform as a host
 * loads it, a host window, the virtual scanner as the scanner's device, and
 * one page scan (GETIMAGE) of a small block judged as a whole: its code,
 * the file it left (none, or the complete scan file), and whatever it left
 * behind (DOS handles, devices, blocks, locks, windows, drawing objects).
 *
 * The variants are every image type in line-sequential colour and the
 * colour types again in page-sequential colour; the models are one of each
 * generation.
 */
#ifndef TESTS_FAULT_MATRIX_MATRIX_FIXTURE_H
#define TESTS_FAULT_MATRIX_MATRIX_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "driver/driver_fixture.h"
#include "live_counts.h"
#include "scan_file_check.h"
#include "simulator/virtual_scanner.h"
#include "test_window.h"

namespace matrix {

const char* const ScanDialogTitle = "\x8e\xc0\x8d\x73";   // the progress dialog's caption

struct Variant {
    WORD dataType;
    BYTE sequence;   // 2 line-sequential, 1 page-sequential
};

inline const std::vector<Variant>& variants() {
    static const std::vector<Variant> all = {{0x0001, 2}, {0x0002, 2}, {0x0004, 2}, {0x0008, 2},
                                             {0x0101, 2}, {0x0102, 2}, {0x0104, 2}, {0x0108, 2},
                                             {0x0101, 1}, {0x0102, 1}, {0x0104, 1}, {0x0108, 1}};
    return all;
}

inline std::string variantName(const Variant& v) {
    char name[32];
    snprintf(name, sizeof name, "%04x %s", v.dataType, v.sequence == 1 ? "page-sequential" : "line-sequential");
    return name;
}

enum class Unit { None, Feeder, TransparencyUnit };

// What one page scan came to.
struct Outcome {
    WORD code = 0;
    std::string file;   // "" when no file is left, else "complete" or what is wrong with it
    std::string left;   // what the call left behind, "" for nothing
    bool hostEnabled = true;
};

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The host of every matrix test; the model comes from the test's parameter.
class MatrixHost : public ::testing::Test {
protected:
    virtual std::string model() const = 0;

    void SetUp() override {
        startTestHost();
        PlatformClearFaults();
        driver_ = std::make_unique<LoadedDriver>(model());
        ASSERT_TRUE(driver_->loaded());
        host_ = createTestWindow("KdMatrixHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 40);
        char pattern[] = "/tmp/kd-matrix-XXXXXX";
        directory_ = mkdtemp(pattern);
        path_ = directory_ + "/page.dib";
    }
    void TearDown() override {
        PlatformScriptClear();
        PlatformClearFaults();
        PlatformSetFreeSpace(FALSE, 0, 0, 0);
        removeScanner();
        DestroyWindow(host_);
        driver_.reset();
        std::string command = "rm -rf '" + directory_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    bool optionUnits() const { return isOptionUnitModel(model()); }

    // The scanner's device keeps time on a clock of the test's own, which
    // its waits advance, so that held-back replies and time-outs cost nothing.
    simulator::VirtualScanner& installScanner(Unit unit, const simulator::Faults& faults = {},
                                              unsigned readTimeoutMs = 5000) {
        removeScanner();
        simulator::ScannerConfig config;
        config.model = model();
        config.optionUnit = unit == Unit::Feeder             ? simulator::OptionUnit::Feeder
                            : unit == Unit::TransparencyUnit ? simulator::OptionUnit::TransparencyUnit
                                                             : simulator::OptionUnit::None;
        config.faults = faults;
        config.transcriptLimit = 64;
        scanner_ = std::make_unique<simulator::VirtualScanner>(config);
        simulator::DeviceTiming timing;
        timing.readTimeoutMs = readTimeoutMs;
        timing.nowMs = [this] { return clockMs_; };
        timing.sleepMs = [this](unsigned ms) { clockMs_ += ms; };
        EXPECT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner_, timing));
        return *scanner_;
    }
    void removeScanner() {
        if (scanner_) DosRemoveDevice("KDSCAN$$");
        scanner_.reset();
    }

    // The default block with the variant, a small area at 100 dpi and the unit.
    std::vector<BYTE> blockFor(const Variant& v, Unit unit, WORD width = 16, WORD height = 3) {
        std::vector<BYTE> p = blockBytes(driver_->entry().getScannerParms(0), 64);
        auto put = [&p](size_t at, WORD value) {
            p[at] = static_cast<BYTE>(value);
            p[at + 1] = static_cast<BYTE>(value >> 8);
        };
        put(0x00, v.dataType);
        put(0x04, 100);
        put(0x06, 100);
        put(0x0d, 0);
        put(0x0f, 0);
        put(0x11, width);
        put(0x13, height);
        p[0x17] = v.sequence;
        p[0x1e] = unit == Unit::Feeder ? 1 : 0;
        p[0x1f] = unit == Unit::TransparencyUnit ? 1 : 0;
        p[0x20] = 1;
        return p;
    }

    void install(const std::vector<BYTE>& block) {
        HGLOBAL handle = blockWith(block);
        EXPECT_EQ(driver_->entry().setScannerParms(handle, 0), 0) << "the block is accepted";
        GlobalFree(handle);
    }

    // One page, the block installed first; prepare runs just before GETIMAGE
    // and afterwards just after it, before the injected faults are cleared.
    Outcome scanPage(
        const std::vector<BYTE>& block, const std::function<void()>& prepare,
        const std::function<void()>& afterwards = [] {}, WORD nextPage = 0) {
        install(block);
        unlink(path_.c_str());
        const LiveCounts before = LiveCounts::now();
        prepare();
        Outcome o;
        o.code = driver_->entry().getImage(path_.c_str(), host_, nextPage);
        afterwards();
        PlatformClearFaults();
        PlatformScriptClear();
        PlatformFlushMessages();
        if (fileExists(path_)) {
            o.file = scanFileProblem(readFile(path_), block);
            if (o.file.empty()) o.file = "complete";
        }
        o.hostEnabled = IsWindowEnabled(host_);
        o.left = before.changesTo(LiveCounts::now());
        unlink(path_.c_str());
        return o;
    }
    Outcome scanPage(const std::vector<BYTE>& block) {
        return scanPage(block, [] {});
    }

    std::unique_ptr<LoadedDriver> driver_;
    std::unique_ptr<simulator::VirtualScanner> scanner_;
    HWND host_ = 0;
    std::string directory_, path_;
    uint64_t clockMs_ = 0;
};

// Tests over the models.
class ModelMatrix : public MatrixHost, public ::testing::WithParamInterface<std::string> {
protected:
    std::string model() const override { return GetParam(); }
};

// Tests over the models and the variants, one test each, for the matrix
// parts whose every case is a whole dialog (they then run side by side).
class VariantMatrix : public MatrixHost, public ::testing::WithParamInterface<std::tuple<std::string, size_t>> {
protected:
    std::string model() const override { return std::get<0>(GetParam()); }
    const Variant& variant() const { return variants()[std::get<1>(GetParam())]; }
};

inline std::string variantTestName(const ::testing::TestParamInfo<std::tuple<std::string, size_t>>& info) {
    const Variant& v = variants()[std::get<1>(info.param)];
    char name[48];
    snprintf(name, sizeof name, "%s_%04x_%s", std::get<0>(info.param).substr(3).c_str(), v.dataType,
             v.sequence == 1 ? "page" : "line");
    return name;
}

// The one-line judgement of an outcome, for the failure messages.
inline std::string describe(const Outcome& o) {
    return "code " + std::to_string(o.code) + ", file " + (o.file.empty() ? "none" : o.file) + ", left " +
           (o.left.empty() ? "nothing" : o.left) + (o.hostEnabled ? "" : ", host window disabled");
}

}   // namespace matrix

#endif
