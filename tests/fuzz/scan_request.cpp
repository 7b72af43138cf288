/* The small scans of the driver targets (see scan_request.h). */
#include "scan_request.h"

#include <stdio.h>

#include "scan_file_check.h"

namespace fuzz {

namespace {

const WORD DataTypes[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108};

}   // namespace

// The text lives in one static buffer that the next call overwrites, so copy it before asking for
// a second name.
const char* dataTypeName(WORD dataType) {
    static char name[8];
    snprintf(name, sizeof name, "%04x", dataType);
    return name;
}

ScanRequest readScanRequest(InputReader& input, const DriverExports** driver) {
    ScanRequest r;
    r.model = modelNames()[input.choice(4)];
    r.dataType = DataTypes[input.choice(8)];
    uint8_t flags = input.byte();
    // The page-sequential flag counts only for types with a nonzero high byte (0x0101 to 0x0108);
    // for the others it is dropped.
    r.pageSequential = (flags & 1) != 0 && (r.dataType & 0xFF00) != 0;
    r.transparencyUnit = (flags & 2) != 0 && optionUnitModel(r.model);
    uint8_t area = input.byte();
    // Width is a multiple of 8 from 8 to 128, height 1 to 32: area 0x35 with flags 0x80 gives (5 +
    // 1) * 8 = 48 by 3 * 2 + 1 + 1 = 8.
    r.width = static_cast<WORD>((area % 16 + 1) * 8);
    r.height = static_cast<WORD>(area / 16 * 2 + 1 + (flags >> 7));
    *driver = &driverFor(r.model);

    // Bytes not set below keep what the driver returned.
    r.params = blockBytes((*driver)->getScannerParms(0), 64);
    putWordAt(r.params, 0x00, r.dataType);
    putWordAt(r.params, 0x04, 100);
    putWordAt(r.params, 0x06, 100);
    putWordAt(r.params, 0x09, 100);
    putWordAt(r.params, 0x0b, 100);
    putWordAt(r.params, 0x0d, 0);
    putWordAt(r.params, 0x0f, 0);
    putWordAt(r.params, 0x11, r.width);
    putWordAt(r.params, 0x13, r.height);
    r.params[0x17] = r.pageSequential ? 1 : 2;
    r.params[0x1e] = 0;
    r.params[0x1f] = r.transparencyUnit ? 1 : 0;
    r.params[0x20] = 1;
    return r;
}

// No feeder is configured, which matches the zero that readScanRequest puts at 0x1e.
simulator::ScannerConfig scannerFor(const ScanRequest& request) {
    simulator::ScannerConfig config;
    config.model = request.model;
    config.optionUnit =
        request.transparencyUnit ? simulator::OptionUnit::TransparencyUnit : simulator::OptionUnit::None;
    config.transcriptLimit = 0;
    return config;
}

void checkScanFile(const std::vector<uint8_t>& file, const std::vector<uint8_t>& params) {
    const std::string problem = scanFileProblem(file, params);
    FUZZ_CHECK(problem.empty(),
               std::string("the scan file of type ") + dataTypeName(wordAt(params, 0)) + ": " + problem);
}

}   // namespace fuzz
