/*
 * A scanner for the server's tests: a KD-7310-like information block, the
 * host's own field check as its "driver" validation, pages that take a set
 * time and watch their stop request, and a feeder with a number of sheets.
 */
#ifndef TESTS_SERVE_FAKE_BACKEND_H
#define TESTS_SERVE_FAKE_BACKEND_H

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "param_check.h"
#include "scanner_backend.h"

namespace serve_test {

using namespace serve;
using host::Bytes;

// Plays the scanner for the server tests, in memory except for one temporary file per delivered
// page. The information block built here is handed out by info(), its installed-units byte decides
// which sources state() reports, and install() checks parameter blocks against it. scanPage() acts
// out one page in a fixed order: feeder check, timed wait that polls for a stop, forced failure,
// then the page. Tests steer it through the public fields and can read the atomic counters while
// another thread scans.
inline Bytes kd7310Info(unsigned installedUnits) {
    Bytes info(host::info::Size, 0);
    const char name[] = "KD-7310         ";
    // Copies exactly 16 bytes, so the space-padded name goes in without the literal's terminating
    // zero.
    std::memcpy(&info[host::info::ModelName], name, 16);
    host::setByte(info, host::info::OptionUnitsSupported, 3);
    host::setByte(info, host::info::OptionUnitsInstalled, installedUnits);
    host::setWord(info, host::info::MinAreaWidth, 8);
    host::setWord(info, host::info::MinAreaHeight, 1);
    host::setWord(info, host::info::FlatbedMaxWidth, 5104);
    host::setWord(info, host::info::FlatbedMaxHeight, 7016);
    host::setWord(info, host::info::FeederMaxWidth, 5104);
    host::setWord(info, host::info::FeederMaxHeight, 7016);
    host::setWord(info, host::info::TransparencyMaxWidth, 3000);
    host::setWord(info, host::info::TransparencyMaxHeight, 3000);
    host::setWord(info, host::info::OutputWidthLimit, 0xFFFF);
    host::setWord(info, host::info::OutputHeightLimit, 0xFFFF);
    const unsigned resolutions[] = {50,  60,  72,  75,  80,  90,  100, 120, 133, 144, 150, 160,
                                    175, 180, 200, 216, 240, 300, 320, 360, 400, 480, 600};
    host::setByte(info, host::info::ResolutionCount, 23);
    // Entries are two-byte words, so entry i lies 2 * i bytes in. The 23 here and in
    // ResolutionCount must both match the array.
    for (unsigned i = 0; i < 23; ++i) host::setWord(info, host::info::Resolutions + 2 * i, resolutions[i]);
    host::setWord(info, host::info::ZoomMin, 50);
    host::setWord(info, host::info::ZoomMax, 200);
    return info;
}

// The block starts zeroed, so fields not set here stay 0: neither the feeder nor the transparency
// unit is selected, and the area begins at the origin.
inline Bytes kd7310Defaults() {
    Bytes p(host::params::Size, 0);
    host::setWord(p, host::params::DataType, 0x0108);
    host::setByte(p, host::params::ResolutionLinked, 1);
    host::setWord(p, host::params::ResolutionX, 100);
    host::setWord(p, host::params::ResolutionY, 100);
    host::setByte(p, host::params::ZoomLinked, 1);
    host::setWord(p, host::params::ZoomX, 100);
    host::setWord(p, host::params::ZoomY, 100);
    host::setWord(p, host::params::AreaWidth, 848);
    host::setWord(p, host::params::AreaHeight, 1169);
    host::setByte(p, host::params::ColourSequence, 2);
    host::setByte(p, host::params::Gamma, 2);
    host::setByte(p, host::params::ColourCorrection, 0x80);
    host::setByte(p, host::params::PageCount, 1);
    return p;
}

// Everything written so far to a log file the test made.
inline std::string readLog(FILE* log) {
    // Flushing and rewinding let a stream that was being written be read from its start. Reading
    // then runs to the end, so later log lines still append.
    fflush(log);
    rewind(log);
    std::string text;
    char line[512];
    while (fgets(line, sizeof line, log)) text += line;
    return text;
}

// Only the counters are atomic. Set sheets, failWith and pageTime before a scan starts on another
// thread.
class FakeBackend : public ScannerBackend {
public:
    explicit FakeBackend(unsigned installedUnits = 0) : info_(kd7310Info(installedUnits)) {}

    Bytes info() const override { return info_; }
    Bytes defaults() const override { return kd7310Defaults(); }
    std::string description() const override { return "fake"; }
    ScannerState state() override {
        ScannerState s;
        // Installed units are a bit mask: 1 is the feeder, 2 the transparency unit, 3 both.
        s.feederInstalled = info_[host::info::OptionUnitsInstalled] & 1;
        s.transparencyInstalled = info_[host::info::OptionUnitsInstalled] & 2;
        s.feederEmpty = feederEmpty_;
        return s;
    }
    std::string install(const Bytes& params) override {
        // The block is kept even when fields are rejected, so a test can look at it either way.
        // The returned text is empty when nothing was rejected.
        installed = params;
        std::string reasons;
        for (const std::string& line : host::findRejectedFields(params, info_)) reasons += line + "; ";
        return reasons;
    }
    PageResult scanPage(const JobSettings& job, unsigned index, const std::function<bool()>& stop) override {
        PageResult result;
        // Counted before the feeder check, so draining three sheets gives four starts.
        pagesStarted++;
        // The index counts from 0: with 3 sheets, 0 to 2 deliver and 3 ends the run. An empty
        // feeder at index 0 is a failure instead, and the flatbed ignores sheets.
        if (job.source == Source::Feeder && index >= sheets) {
            feederEmpty_ = true;
            result.outcome = index == 0 ? PageOutcome::Failed : PageOutcome::NoMorePages;
            result.resultCode = 81;
            result.error = "the feeder is empty";
            return result;
        }
        const auto end = std::chrono::steady_clock::now() + pageTime;
        // With the default pageTime of 0 the deadline has already come, so stop() is not called at
        // all.
        while (std::chrono::steady_clock::now() < end) {
            percent = 50;
            if (stop()) {
                percent = 0;
                stopsSeen++;
                result.outcome = PageOutcome::Cancelled;
                result.resultCode = 129;
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        percent = 0;
        // Checked after the wait, so a stop seen during the page wins over the forced failure.
        if (failWith) {
            result.resultCode = failWith;
            result.error = "result " + std::to_string(failWith);
            return result;
        }
        char name[] = "/tmp/kdscan-fake-page-XXXXXX";
        int fd = mkstemp(name);
        // The open descriptor keeps the unlinked file alive, and nothing is left in /tmp once it
        // is closed.
        unlink(name);
        const std::string content = "page " + std::to_string(index + 1) + " " + mediaTypeOf(job.format);
        if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {}
        // Writing left the offset at the end; a plain read from there would find nothing.
        lseek(fd, 0, SEEK_SET);
        result.outcome = PageOutcome::Scanned;
        // The descriptor leaves here open. The last value is three bytes per pixel, whatever the
        // data type: 848 pixels give 2544.
        result.page = {fd, content.size(), host::wordAt(job.params, host::params::AreaWidth),
                       host::wordAt(job.params, host::params::AreaHeight),
                       3u * host::wordAt(job.params, host::params::AreaWidth)};
        return result;
    }
    unsigned pagePercent() const override { return percent; }

    Bytes installed;
    unsigned sheets = 3;
    unsigned failWith = 0;
    std::chrono::milliseconds pageTime{0};
    std::atomic<unsigned> pagesStarted{0}, stopsSeen{0}, percent{0};

private:
    Bytes info_;
    bool feederEmpty_ = false;
};

}   // namespace serve_test

#endif
