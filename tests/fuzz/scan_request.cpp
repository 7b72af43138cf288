/* The small scans of the driver targets (see scan_request.h). */
#include "scan_request.h"

#include <stdio.h>

namespace fuzz {

namespace {

const WORD DataTypes[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108};

// Bits per pixel and colour-table bytes of a scan file, by image type.
struct FileShape {
    WORD bitCount;
    DWORD tableBytes;
};

FileShape shapeOf(WORD dataType) {
    switch (dataType) {
    case 0x0001: return {1, 8};
    case 0x0002: return {4, 16};
    case 0x0004: return {4, 64};
    case 0x0008: return {8, 1024};
    case 0x0101: return {4, 32};
    case 0x0102: return {8, 256};
    case 0x0104: return {8, 1024};
    default: return {24, 0};
    }
}

}  // namespace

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
    r.pageSequential = (flags & 1) != 0 && (r.dataType & 0xFF00) != 0;
    r.transparencyUnit = (flags & 2) != 0 && optionUnitModel(r.model);
    uint8_t area = input.byte();
    r.width = static_cast<WORD>((area % 16 + 1) * 8);
    r.height = static_cast<WORD>(area / 16 * 2 + 1 + (flags >> 7));
    *driver = &driverFor(r.model);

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

simulator::ScannerConfig scannerFor(const ScanRequest& request) {
    simulator::ScannerConfig config;
    config.model = request.model;
    config.optionUnit = request.transparencyUnit ? simulator::OptionUnit::TransparencyUnit : simulator::OptionUnit::None;
    config.transcriptLimit = 0;
    return config;
}

void checkScanFile(const std::vector<uint8_t>& file, const std::vector<uint8_t>& params) {
    const WORD dataType = wordAt(params, 0x00), width = wordAt(params, 0x11), height = wordAt(params, 0x13);
    const FileShape shape = shapeOf(dataType);
    const DWORD rowBytes = (static_cast<DWORD>(shape.bitCount) * width + 31) / 32 * 4;
    const DWORD size = 118 + shape.tableBytes + rowBytes * height;
    std::string what = std::string("the scan file of type ") + dataTypeName(dataType) + " ";
    FUZZ_CHECK(file.size() == size, what + "is " + std::to_string(size) + " bytes, not " + std::to_string(file.size()));
    FUZZ_CHECK(wordAt(file, 0) == 0x4D42 && dwordAt(file, 2) == size && dwordAt(file, 10) == 118 + shape.tableBytes,
               what + "has its file header");
    FUZZ_CHECK(dwordAt(file, 14) == 40 && dwordAt(file, 18) == width && dwordAt(file, 22) == height &&
                   wordAt(file, 28) == shape.bitCount && dwordAt(file, 34) == rowBytes * height,
               what + "has its information header");
    FUZZ_CHECK(std::equal(params.begin(), params.end(), file.begin() + 54 + shape.tableBytes),
               what + "carries the parameter block it was scanned with");
}

}  // namespace fuzz
