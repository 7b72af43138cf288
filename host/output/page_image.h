/*
 * One page as the writers see it: its size, pixel kind, colours and
 * resolution, and the layout of the rows a ScanFileReader delivers.
 */
#ifndef HOST_OUTPUT_PAGE_IMAGE_H
#define HOST_OUTPUT_PAGE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::output {

enum class PixelKind { Mono1, Grey8, Palette8, Rgb24 };

struct Rgb {
    uint8_t r, g, b;
};

struct PageInfo {
    uint32_t width = 0, height = 0;   // output pixels
    PixelKind kind = PixelKind::Rgb24;
    std::vector<Rgb> palette;      // Palette8 only (and what Mono1/Grey8 were made from)
    uint32_t xDpi = 0, yDpi = 0;   // pixels per inch, from the scan file's header/param copy
    uint16_t dataType = 0;         // the driver's DataType of the page
};

// Rows are delivered top row first. Mono1: packed MSB first, bit 1 = black
// (PBM/TIFF/PDF sense), (width+7)/8 bytes, the bits past the last pixel 0.
// Grey8: one byte, 0 black..255 white (2- and 4-bit grey expanded).
// Palette8: one index byte, always inside the palette. Rgb24: r,g,b.
inline size_t rowBytesOf(const PageInfo& page) {
    switch (page.kind) {
    case PixelKind::Mono1: return (static_cast<size_t>(page.width) + 7) / 8;
    case PixelKind::Grey8:
    case PixelKind::Palette8: return page.width;
    case PixelKind::Rgb24: return static_cast<size_t>(page.width) * 3;
    }
    return 0;
}

}   // namespace host::output

#endif
