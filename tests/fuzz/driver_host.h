/*
 * The host side of the driver targets: the platform started as a host
 * starts it, each model's driver loaded once through LoadLibrary and kept,
 * its exports looked up by name, a host window, and the live counts of
 * everything a call could leave behind.
 */
#ifndef TESTS_FUZZ_DRIVER_HOST_H
#define TESTS_FUZZ_DRIVER_HOST_H

#include <string>
#include <vector>

#include "live_counts.h"
#include "platform_testing.h"

namespace fuzz {

using ::LiveCounts;

struct DriverExports {
    HINSTANCE instance = 0;
    HGLOBAL (*getScannerInfo)(void) = nullptr;
    WORD (*setScannerParms)(HGLOBAL, HWND) = nullptr;
    HGLOBAL (*getScannerParms)(WORD) = nullptr;
    WORD (*getImage)(LPCSTR, HWND, WORD) = nullptr;
};

const std::vector<std::string>& modelNames();
bool optionUnitModel(const std::string& model);

// The platform as a host starts it; idempotent.
void startHost();
// What the driver targets do at their start: the test mode of the platform
// (a loop that waits for input nobody gives fails loudly), the host, every
// driver loaded and the host window made, so that none of it counts as
// left behind by the first input.
void startDriverHost();
// The driver of a model, loaded at the first call and kept loaded until the
// process exits.  Targets load them all at their start, so that libFuzzer
// sees the modules' coverage from the first input on.
void loadAllDrivers();
const DriverExports& driverFor(const std::string& model);
// A visible top-level host window, made once.
HWND hostWindow();

std::vector<uint8_t> blockBytes(HGLOBAL block, size_t size);
// A new movable global block holding the bytes; the caller frees it.
HGLOBAL newBlock(const std::vector<uint8_t>& bytes);
// SETSCANNERPARMS with no owner; its result.
WORD installParams(const DriverExports& driver, const std::vector<uint8_t>& block);

inline WORD wordAt(const std::vector<uint8_t>& b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }
inline DWORD dwordAt(const std::vector<uint8_t>& b, size_t at) {
    return wordAt(b, at) | static_cast<DWORD>(wordAt(b, at + 2)) << 16;
}
inline void putWordAt(std::vector<uint8_t>& b, size_t at, WORD v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}   // namespace fuzz

#endif
