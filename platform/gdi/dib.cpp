/*
 * Display of packed device-independent bitmaps: bottom-up rows padded to four
 * bytes, 1, 4 and 8 bits through the colour table (as many entries as the
 * used-colours field says, else 2^bits), 24 bits as blue, green, red.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi_objects.h"
#include "raster.h"

using namespace platform::gdi;

namespace {

constexpr DWORD InfoHeaderBytes = 40;

struct DibLayout {
    long width = 0, height = 0;
    int bitCount = 0;
    long stride = 0;            // bytes per row, padded to 4
    std::vector<Rgb> colours;   // empty for 24 bits
};

bool validHeader(const BITMAPINFOHEADER& h) {
    bool depthKnown = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
    // Rows above 64 K pixels wide are refused, which keeps the stride arithmetic small.
    return h.biSize >= InfoHeaderBytes && h.biWidth > 0 && h.biWidth <= 0xFFFF && h.biHeight > 0 && h.biPlanes == 1 &&
           h.biCompression == BI_RGB && depthKnown;
}

size_t tableEntries(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    size_t full = size_t(1) << h.biBitCount;
    return h.biClrUsed != 0 ? std::min<size_t>(h.biClrUsed, full) : full;
}

// The table follows the header: RGBQUADs, or 16-bit indices into the context's palette.
std::vector<Rgb> colourTable(const DeviceContext& context, const BITMAPINFO* info, UINT colourUse) {
    const BYTE* table = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    size_t count = tableEntries(info->bmiHeader);
    std::vector<Rgb> colours(count);
    for (size_t i = 0; i < count; ++i) {
        if (colourUse == DIB_RGB_COLORS) {
            const BYTE* quad = table + 4 * i;
            colours[i] = Rgb{quad[2], quad[1], quad[0]};
        } else {
            WORD index = WORD(table[2 * i] | (table[2 * i + 1] << 8));
            colours[i] = resolveColour(context, PALETTEINDEX(index));
        }
    }
    return colours;
}

// An index beyond the table shows black rather than reading past it.
Rgb pixelOf(const DibLayout& dib, const BYTE* row, long x) {
    if (dib.bitCount == 24) {
        const BYTE* p = row + 3 * x;
        return Rgb{p[2], p[1], p[0]};
    }
    long bit = x * dib.bitCount;
    int shift = 8 - dib.bitCount - int(bit % 8);
    size_t index = (row[bit / 8] >> shift) & ((1 << dib.bitCount) - 1);
    return index < dib.colours.size() ? dib.colours[index] : Rgb{};
}

}   // namespace

extern "C" {

int16_t SetDIBitsToDevice(HDC dc, int16_t destX, int16_t destY, int16_t width, int16_t height, int16_t srcX,
                          int16_t srcY, UINT startScan, UINT scanLines, const void FAR* bits,
                          const BITMAPINFO FAR* info, UINT colourUse) {
    if (!bits || !info || !validHeader(info->bmiHeader)) return 0;
    if (colourUse != DIB_RGB_COLORS && colourUse != DIB_PAL_COLORS) return 0;
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    long firstRow = startScan;
    long lastRow = std::min<long>(long(startScan) + scanLines, header.biHeight);   // exclusive
    if (lastRow <= firstRow) return 0;
    if (width <= 0 || height <= 0) return int16_t(lastRow - firstRow);

    DibLayout dib;
    dib.width = header.biWidth;
    dib.height = header.biHeight;
    dib.bitCount = header.biBitCount;
    dib.stride = ((dib.width * dib.bitCount + 31) / 32) * 4;
    dib.colours = colourTable(*context, info, colourUse);

    long fromX = std::max<long>(srcX, 0), toX = std::min<long>(long(srcX) + width, dib.width);
    const BYTE* rows = static_cast<const BYTE*>(bits);
    drawOn(dc, [&](const DeviceContext&, const Surface& surface) {
        if (toX <= fromX) return;
        std::vector<Rgb> line(toX - fromX);
        for (int i = 0; i < height; ++i) {
            long dibRow = long(srcY) + height - 1 - i;   // the top destination row is the highest source row
            if (dibRow < firstRow || dibRow >= lastRow) continue;
            const BYTE* row = rows + (dibRow - firstRow) * dib.stride;
            for (long x = fromX; x < toX; ++x) line[x - fromX] = pixelOf(dib, row, x);
            copyRow(surface, destX + int(fromX - srcX), destY + i, line.data(), int(line.size()));
        }
    });
    return int16_t(lastRow - firstRow);
}

}   // extern "C"
