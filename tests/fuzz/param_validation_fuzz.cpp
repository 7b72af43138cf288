/*
 * Fuzz target: SETSCANNERPARMS without an owner window, on any 64-byte
 * block, on every model, judged against the validation rules written out
 * here a second time from the model's information block.
 *
 * Input: the model, then the block (missing bytes are zero).
 *
 * Oracle: the result is 0 or 1 and agrees with the rules; a refused block
 * leaves the current block as it was, an accepted one becomes the current
 * block byte for byte; and an accepted block scans: GETIMAGE, with a
 * virtual scanner that has the option unit the block asks for, gives 0 and
 * the complete scan file of that block (blocks whose file would exceed
 * ScanBudget are judged but not scanned, to keep the runs fast; a block
 * that asks for the feeder and the transparency unit at once cannot scan
 * on the one option-unit port, and must fail with 81 or 97).  Nothing is
 * left behind.
 */
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "driver_host.h"
#include "fuzz_oracle.h"
#include "scan_request.h"
#include "simulator/virtual_scanner.h"

namespace {

using fuzz::dwordAt;
using fuzz::wordAt;

constexpr uint32_t ScanBudget = 512 * 1024;

bool among(uint32_t value, std::initializer_list<uint32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The rules of the validation in their order, on the block p and the
// model's information block info.  Comparisons unsigned; the extents in
// 32 bits, used as 16-bit values.
bool acceptable(const std::vector<uint8_t>& p, const std::vector<uint8_t>& info, bool optionUnits) {
    const uint32_t minWidth = wordAt(info, 0x3d), minHeight = wordAt(info, 0x3f);
    const uint32_t widthLimit = wordAt(info, 0x4d), heightLimit = wordAt(info, 0x4f);
    std::vector<uint32_t> resolutions;
    for (unsigned i = 0; i < info[0x52] && i < 32; i++) resolutions.push_back(wordAt(info, 0x53 + 2 * i));
    const uint32_t base = resolutions.empty() ? 1 : *std::max_element(resolutions.begin(), resolutions.end());
    uint32_t w = wordAt(info, 0x41), h = wordAt(info, 0x43);
    if (optionUnits && p[0x1f] != 0) {
        w = wordAt(info, 0x49);
        h = wordAt(info, 0x4b);
    } else if (optionUnits && p[0x1e] != 0) {
        w = wordAt(info, 0x45);
        h = wordAt(info, 0x47);
    }
    const uint32_t resX = wordAt(p, 0x04), resY = wordAt(p, 0x06), zoomX = wordAt(p, 0x09), zoomY = wordAt(p, 0x0b);
    const uint32_t left = wordAt(p, 0x0d), top = wordAt(p, 0x0f), width = wordAt(p, 0x11), height = wordAt(p, 0x13);
    const uint16_t ex = static_cast<uint16_t>(resX * zoomX * w / base / 100);
    const uint16_t ey = static_cast<uint16_t>(resY * zoomY * h / base / 100);
    auto inResolutions = [&](uint32_t r) {
        return std::find(resolutions.begin(), resolutions.end(), r) != resolutions.end();
    };

    if (!among(wordAt(p, 0x00), {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108})) return false;
    if (p[0x02] > 2) return false;
    if (!inResolutions(resX) || !inResolutions(resY)) return false;
    if (zoomX < 50 || zoomX > 200 || zoomY < 50 || zoomY > 200) return false;
    if (left > static_cast<uint32_t>(ex - minWidth)) return false;
    if (top > static_cast<uint32_t>(ey - minHeight) || width % 8 != 0) return false;
    const uint32_t maxWidth = widthLimit != 0xFFFF ? widthLimit : static_cast<uint32_t>(ex - left);
    if (width < minWidth || width > maxWidth) return false;
    const uint32_t maxHeight = heightLimit != 0xFFFF ? heightLimit : static_cast<uint32_t>(ey - top);
    if (height < minHeight || height > maxHeight) return false;
    if (!among(p[0x16], {0x00, 0x10, 0x20, 0x30})) return false;
    if (!among(p[0x17], {1, 2})) return false;
    if (optionUnits ? !among(p[0x18], {0x00, 0x01, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0})
                    : !among(p[0x18], {0x00, 0x01, 0x10, 0x20}))
        return false;
    if (optionUnits && !among(p[0x1c], {0x00, 0x01, 0x02, 0xFE, 0xFF})) return false;
    if (!among(p[0x19], {0x00, 0x01, 0x02, 0x03, 0xFD, 0xFE, 0xFF})) return false;
    if (!among(p[0x1a], {0x00, 0x01, 0x02, 0x10, 0x20})) return false;
    if (!among(p[0x1b], {0x10, 0x20, 0x40, 0x80})) return false;
    if (optionUnits && p[0x1d] > 1) return false;
    return p[0x20] >= 1 && p[0x20] <= 99;
}

// The scan file's size without the colour passes' scratch area.
uint32_t fileBytes(const std::vector<uint8_t>& p) {
    const WORD type = wordAt(p, 0x00);
    const uint32_t bits = type == 0x0001                                         ? 1
                          : type == 0x0108                                       ? 24
                          : (type == 0x0008 || type == 0x0102 || type == 0x0104) ? 8
                                                                                 : 4;
    return (bits * wordAt(p, 0x11) + 31) / 32 * 4 * wordAt(p, 0x13) + 1200;
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startDriverHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    const std::string model = modelNames()[input.choice(4)];
    std::vector<uint8_t> block = input.bytes(64);
    block.resize(64, 0);
    const DriverExports& driver = driverFor(model);
    const bool optionUnits = optionUnitModel(model);

    const bool feeder = optionUnits && block[0x1e] == 1, transparency = optionUnits && block[0x1f] == 1;
    simulator::ScannerConfig config;
    config.model = model;
    config.transcriptLimit = 0;
    config.optionUnit = transparency ? simulator::OptionUnit::TransparencyUnit
                        : feeder     ? simulator::OptionUnit::Feeder
                                     : simulator::OptionUnit::None;
    simulator::VirtualScanner scanner(config);
    FUZZ_CHECK(simulator::installVirtualScanner("KDSCAN$$", scanner), "the virtual scanner is installed");
    struct Removal {
        ~Removal() { DosRemoveDevice("KDSCAN$$"); }
    } removal;

    const std::vector<uint8_t> info = blockBytes(driver.getScannerInfo(), 256);
    const std::vector<uint8_t> before = blockBytes(driver.getScannerParms(1), 64);
    const LiveCounts counts = LiveCounts::now();
    const WORD result = installParams(driver, block);
    const std::vector<uint8_t> after = blockBytes(driver.getScannerParms(1), 64);
    const bool expected = acceptable(block, info, optionUnits);

    const std::string what = "SETSCANNERPARMS on " + model + " gave " + std::to_string(result);
    trace(what + (expected ? " (acceptable)" : " (not acceptable)"));
    FUZZ_CHECK(result == 0 || result == 1, what + ": not a result of this call");
    FUZZ_CHECK((result == 0) == expected, what + " but the rules say " + (expected ? "accept" : "refuse"));
    if (result == 1) FUZZ_CHECK(after == before, what + " and changed the current block");
    if (result == 0) FUZZ_CHECK(after == block, what + " and the current block is not the host's");
    std::string left = counts.changesTo(LiveCounts::now());
    FUZZ_CHECK(left.empty(), what + " and left behind: " + left);

    if (result != 0 || fileBytes(block) > ScanBudget) return 0;
    const std::string path = scratchDirectory() + "/page.dib";
    unlink(path.c_str());
    const LiveCounts beforeScan = LiveCounts::now();
    const WORD scanned = driver.getImage(path.c_str(), hostWindow(), 0);
    const std::string scan = "the accepted block on " + model + " scanned with " + std::to_string(scanned);
    trace(scan);
    if (feeder && transparency) {
        FUZZ_CHECK(scanned == 81 || scanned == 97, scan + " though both units were asked for");
        FUZZ_CHECK(!fileExists(path), scan + " and left a file");
    } else {
        FUZZ_CHECK(scanned == 0, scan);
        checkScanFile(readWholeFile(path), block);
    }
    left = beforeScan.changesTo(LiveCounts::now());
    FUZZ_CHECK(left.empty(), scan + " and left behind: " + left);
    unlink(path.c_str());
    return 0;
}
