// The delivered image of a scan reduced to one digest over every unit the
// scanner sends (header, data and end flags), for tables of golden pages:
// a digest that differs means the bytes on the wire changed.
#ifndef TESTS_SIMULATOR_DELIVERED_DIGEST_H
#define TESTS_SIMULATOR_DELIVERED_DIGEST_H

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "simulator/transfer.h"

namespace simtest {

struct Digest {
    uint64_t value = 0xcbf29ce484222325ull;   // FNV-1a, 64 bits
    void add(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
    }
    void add(const std::vector<uint8_t>& bytes) { add(bytes.data(), bytes.size()); }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016" PRIx64, value);
        return text;
    }
};

inline std::string deliveredDigest(simulator::Generation generation, const simulator::ScanSettings& settings,
                                   std::shared_ptr<const simulator::Document> document) {
    simulator::ImageTransfer transfer(generation, settings, std::move(document), simulator::Faults());
    Digest digest;
    while (!transfer.finished()) {
        const simulator::TransferUnit unit = transfer.next();
        digest.add(unit.header);
        digest.add(unit.data);
        const uint8_t flags[2] = {uint8_t(unit.endsPlane), uint8_t(unit.endsPage)};
        digest.add(flags, 2);
    }
    return digest.hex();
}

inline void area(simulator::ScanSettings& s, uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    s.areaLeft = left;
    s.areaTop = top;
    s.areaWidth = width;
    s.areaHeight = height;
}

inline void dpi(simulator::ScanSettings& s, uint16_t x, uint16_t y) {
    s.resolutionX = x;
    s.resolutionY = y;
}

}   // namespace simtest

#endif
