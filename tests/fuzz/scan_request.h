/*
 * The small scans the driver targets ask for, read from the front of an
 * input: the model, the image type, the colour sequence, the source, the
 * area, and the parameter block that says so; and what a finished scan
 * file of that block must look like.
 */
#ifndef TESTS_FUZZ_SCAN_REQUEST_H
#define TESTS_FUZZ_SCAN_REQUEST_H

#include <string>
#include <vector>

#include "driver_host.h"
#include "fuzz_oracle.h"
#include "simulator/virtual_scanner.h"

namespace fuzz {

struct ScanRequest {
    std::string model;
    WORD dataType = 0x0108;
    bool pageSequential = false;
    bool transparencyUnit = false;   // option-unit models only
    WORD width = 8, height = 1;
    std::vector<uint8_t> params;   // the block installed for the scan
};

// Four bytes: model, image type, flags (bit 0 page-sequential, bit 1 the
// transparency unit), area (width 8..128 in steps of 8, height 1..32).
ScanRequest readScanRequest(InputReader& input, const DriverExports** driver);

// The virtual scanner of that model with the unit the request needs.
simulator::ScannerConfig scannerFor(const ScanRequest& request);

// Aborts unless the file is the complete scan file of the block.
void checkScanFile(const std::vector<uint8_t>& file, const std::vector<uint8_t>& params);

const char* dataTypeName(WORD dataType);

}   // namespace fuzz

#endif
