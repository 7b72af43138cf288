// Talks to a VirtualScanner as a driver would: bytes in, raw bytes out in hex.
#ifndef TESTS_SIMULATOR_SCANNER_LINK_H
#define TESTS_SIMULATOR_SCANNER_LINK_H

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/virtual_scanner.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline std::string hex(const Bytes& b) { return simulator::hexBytes(b.data(), b.size()); }

inline Bytes takeAll(simulator::VirtualScanner& s) {
    Bytes out(s.pending());
    out.resize(s.take(out.data(), out.size()));
    return out;
}

inline Bytes takeExactly(simulator::VirtualScanner& s, size_t n) {
    Bytes out(n);
    out.resize(s.take(out.data(), n));
    return out;
}

// Sends bytes and returns everything the scanner queued in answer, in hex.
inline std::string exchange(simulator::VirtualScanner& s, const Bytes& bytes) {
    s.receive(bytes.data(), bytes.size());
    return hex(takeAll(s));
}

// A settings command in its two steps; returns both answers ("06 06" when accepted).
inline std::string setting(simulator::VirtualScanner& s, uint8_t letter, const Bytes& params) {
    std::string first = exchange(s, {0x1B, letter});
    std::string second = exchange(s, params);
    return first + (second.empty() ? "" : " " + second);
}

inline Bytes word(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

struct Area {
    uint16_t left, top, width, height;
};

inline Bytes areaBytes(const Area& a) {
    Bytes b;
    for (uint16_t v : {a.left, a.top, a.width, a.height}) {
        Bytes w = word(v);
        b.insert(b.end(), w.begin(), w.end());
    }
    return b;
}

// Downloads the settings for a small scan; every step must be accepted.
inline bool downloadScan(simulator::VirtualScanner& s, uint8_t colourMode, uint8_t bits, uint16_t dpi, const Area& a,
                         uint8_t halftone = 0x01) {
    bool ok = setting(s, 'C', {colourMode}) == "06 06" && setting(s, 'D', {bits}) == "06 06" &&
              setting(s, 'R', {uint8_t(dpi), uint8_t(dpi >> 8), uint8_t(dpi), uint8_t(dpi >> 8)}) == "06 06" &&
              setting(s, 'H', {100, 100}) == "06 06" && setting(s, 'A', areaBytes(a)) == "06 06" &&
              setting(s, 'B', {halftone}) == "06 06";
    return ok;
}

struct Unit {
    std::string header;
    std::vector<std::string> lines;
    uint8_t status = 0;
};

// Starts the scan and receives a page of totalLines lines, acknowledging
// every unit without the end flag, as the driver does.
inline std::vector<Unit> receivePage(simulator::VirtualScanner& s, uint32_t totalLines, uint8_t blockLines = 255) {
    const bool blocks = s.generation() == simulator::Generation::OptionUnit;
    if (blocks && setting(s, 'd', {blockLines}) != "06 06") return {};
    s.receive(Bytes{0x1B, 0x47}.data(), 2);
    std::vector<Unit> units;
    uint32_t received = 0;
    while (received < totalLines) {
        Bytes header = takeExactly(s, blocks ? 6 : 4);
        if (header.size() != (blocks ? 6u : 4u) || header[0] != 0x02) break;
        const uint32_t lineBytes = header[2] | (header[3] << 8);
        const uint32_t count = blocks ? (header[4] | (header[5] << 8)) : 1;
        Unit unit{hex(header), {}, header[1]};
        for (uint32_t i = 0; i < count; ++i) unit.lines.push_back(hex(takeExactly(s, lineBytes)));
        received += count;
        units.push_back(unit);
        if (!(unit.status & 0x20)) s.receive(Bytes{0x06}.data(), 1);
    }
    return units;
}

}   // namespace simtest

#endif
