/*
 * Fuzz target: FILECONVERT of HDRTRIM, loaded as a host loads it, on any
 * source bytes, into a destination that is absent, an old file, or the
 * source itself under a name that differs in case, with one of the
 * platform's allocation, lock or file failures injected at a chosen call.
 *
 * Input: destination (0 absent, 1 an old file, 2 the source's own name in
 * other case), the fault (0 none), the calls it lets pass, whether it then
 * fails once or for good, then the source file's bytes.
 *
 * Oracle: FILECONVERT returns 0; the source is unchanged; the destination
 * is absent, the old file, or exactly the source less its parameter copy
 * (file header with bfSize and bfOffBits 64 less); ConvertDone is sent
 * once, last, exactly when that copy exists, after percentages that rise
 * within 0..100 to 100; a file a driver could have written is converted
 * whenever no failure is injected; no DOS handle or memory block is left.
 *
 * Sources whose rows hold no bytes (biSizeImage 0) but which declare more
 * than MaxEmptyChunks chunks of them are not run: the conversion sends its
 * one report per chunk of 50 rows, as its algorithm says, so a 300-byte
 * file of 1.6 billion empty rows costs 32 million messages to the host
 * window, seconds here and beyond the run's time limit under the fuzzer.
 * That is the converter's to judge; the target does not wait for it.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "driver_host.h"
#include "fuzz_oracle.h"

namespace {

using fuzz::dwordAt;
using fuzz::wordAt;

typedef int16_t (*FileConvert)(HWND, LPCSTR, LPCSTR);

FileConvert fileConvert = nullptr;
HINSTANCE converter = 0;

void unloadConverter() {
    if (converter >= 32) FreeLibrary(converter);
    converter = 0;
}

const PlatformFault Faults[] = {FAULT_GLOBAL_ALLOC, FAULT_GLOBAL_LOCK,     FAULT_FILE_OPEN,  FAULT_FILE_CREATE,
                                FAULT_FILE_READ,    FAULT_FILE_READ_SHORT, FAULT_FILE_WRITE, FAULT_FILE_WRITE_SHORT,
                                FAULT_FILE_SEEK,    FAULT_FILE_CLOSE};

// What the host window was told.
struct Reports {
    std::vector<int32_t> percents;
    int done = 0;
    bool afterDone = false;
};
Reports reports;

LRESULT CALLBACK progressWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 201) {
        if (reports.done) reports.afterDone = true;
        reports.percents.push_back(static_cast<int32_t>(lParam));
        return 0;
    }
    if (message == WM_COMMAND && wParam == 0) {
        if (reports.done) reports.afterDone = true;
        reports.done++;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND progressTarget() {
    static HWND window = 0;
    if (window == 0) {
        WNDCLASS c = {};
        c.lpfnWndProc = progressWindow;
        c.hInstance = GetModuleHandle(NULL);
        c.lpszClassName = "KdFuzzConvertHost";
        RegisterClass(&c);
        window = CreateWindow("KdFuzzConvertHost", "Convert", WS_OVERLAPPEDWINDOW, 0, 0, 60, 40, 0, 0,
                              GetModuleHandle(NULL), NULL);
    }
    return window;
}

// Colour-table entries of a scan file: biClrUsed, else by the bit count.
long tableEntries(const std::vector<uint8_t>& f) {
    if (DWORD used = dwordAt(f, 46)) return static_cast<long>(used);
    switch (wordAt(f, 28)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 0;
    default: return -1;
    }
}

// The source less its 64-byte parameter copy, up to its bfSize; empty when
// the headers do not describe one.
std::vector<uint8_t> expectedCopy(const std::vector<uint8_t>& source) {
    if (source.size() < 54) return {};
    long entries = tableEntries(source);
    uint64_t size = dwordAt(source, 2);
    if (entries < 0 || size < 54 + 4 * uint64_t(entries) + 64 || size > source.size()) return {};
    size_t table = 4 * size_t(entries);
    std::vector<uint8_t> out(source.begin(), source.begin() + 54 + table);
    out.insert(out.end(), source.begin() + 54 + table + 64, source.begin() + size);
    for (size_t at : {size_t(2), size_t(10)}) {
        DWORD v = dwordAt(source, at) - 64;
        for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return out;
}

// A file the drivers write: the layout of a scan file with every size in agreement.
bool driverWritten(const std::vector<uint8_t>& f) {
    if (f.size() < 54 || wordAt(f, 0) != 0x4D42 || dwordAt(f, 14) != 40) return false;
    const WORD bits = wordAt(f, 28);
    const int32_t width = static_cast<int32_t>(dwordAt(f, 18)), height = static_cast<int32_t>(dwordAt(f, 22));
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || width <= 0 || height <= 0 || width > 0xFFFF ||
        height > 0xFFFF)
        return false;
    long entries = tableEntries(f);
    if (entries < 0 || entries > 256) return false;
    const uint64_t rowBytes = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
    const uint64_t image = rowBytes * uint64_t(height);
    const uint64_t size = 118 + 4 * uint64_t(entries) + image;
    return dwordAt(f, 34) == image && dwordAt(f, 10) == 118 + 4 * uint64_t(entries) && dwordAt(f, 2) == size &&
           f.size() == size;
}

constexpr int32_t MaxEmptyChunks = 100000;

bool manyEmptyRows(const std::vector<uint8_t>& f) {
    return f.size() >= 54 && dwordAt(f, 34) == 0 && static_cast<int32_t>(dwordAt(f, 22)) / 50 > MaxEmptyChunks;
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startHost();
    converter = LoadLibrary("HDRTRIM");
    FUZZ_CHECK(converter >= 32, "HDRTRIM loads");
    fileConvert = reinterpret_cast<FileConvert>(GetProcAddress(converter, "FILECONVERT"));
    FUZZ_CHECK(fileConvert != nullptr, "HDRTRIM exports FILECONVERT");
    fuzz::atShutdown(unloadConverter);
    progressTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    const unsigned destinationKind = input.choice(3);
    const unsigned faultChoice = input.choice(1 + sizeof Faults / sizeof Faults[0]);
    const int skip = input.byte() % 32;
    const bool forGood = (input.byte() & 1) != 0;
    const std::vector<uint8_t> source = input.rest();
    if (manyEmptyRows(source)) return 0;

    const std::string sourcePath = scratchDirectory() + "/page.dib";
    const std::string otherPath = scratchDirectory() + "/other.bmp";
    const std::string casePath = scratchDirectory() + "/PAGE.DIB";
    const std::string destination = destinationKind == 2 ? casePath : otherPath;
    unlink(otherPath.c_str());
    unlink(casePath.c_str());
    writeWholeFile(sourcePath, source);
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    if (destinationKind == 1) writeWholeFile(otherPath, old);

    reports = Reports();
    const LiveCounts before = LiveCounts::now();
    if (faultChoice > 0) PlatformInjectFault(Faults[faultChoice - 1], skip, forGood ? -1 : 1);
    const int16_t result = fileConvert(progressTarget(), sourcePath.c_str(), destination.c_str());
    PlatformClearFaults();

    const std::string what = "FILECONVERT of " + std::to_string(source.size()) + " bytes" +
                             (faultChoice ? " with fault " + std::to_string(faultChoice) : "");
    trace(what + ": " + std::to_string(reports.percents.size()) + " reports, done " + std::to_string(reports.done));
    FUZZ_CHECK(result == 0, what + " returned " + std::to_string(result));
    FUZZ_CHECK(readWholeFile(sourcePath) == source, what + " changed its source");
    const std::string left = before.changesTo(LiveCounts::now());
    FUZZ_CHECK(left.empty(), what + " left behind: " + left);

    if (destinationKind == 2) {
        FUZZ_CHECK(!fileExists(casePath) && reports.percents.empty() && !reports.done,
                   what + " into its own name in other case did something");
        return 0;
    }
    const bool present = fileExists(destination);
    const std::vector<uint8_t> result_bytes = present ? readWholeFile(destination) : std::vector<uint8_t>();
    const std::vector<uint8_t> expected = expectedCopy(source);
    const bool converted = present && !expected.empty() && result_bytes == expected;
    FUZZ_CHECK(!present || converted || (destinationKind == 1 && result_bytes == old),
               what + " left a destination that is neither the old file nor the converted copy");
    FUZZ_CHECK(
        reports.done == (converted ? 1 : 0) && !reports.afterDone,
        what + ": ConvertDone sent " + std::to_string(reports.done) + " times, converted " + std::to_string(converted));
    FUZZ_CHECK(
        std::is_sorted(reports.percents.begin(), reports.percents.end()) &&
            std::all_of(reports.percents.begin(), reports.percents.end(), [](int32_t p) { return p >= 0 && p <= 100; }),
        what + ": the percentages do not rise within 0..100");
    if (converted)
        FUZZ_CHECK(!reports.percents.empty() && reports.percents.back() == 100,
                   what + ": the last percentage is not 100");
    if (faultChoice == 0 && driverWritten(source)) FUZZ_CHECK(converted, what + ": a scan file was not converted");
    return 0;
}
