/*
 * Building rows over the raw slots.  A finished row must never cover raw
 * lines that have not been loaded yet:
 *  - top-first builds (all types but 256 colours) write row r at the end of
 *    the area minus r rows; every finished row is at least as long as the
 *    raw lines of one image row, so it only covers the lines just loaded
 *    and those of rows already built;
 *  - the 256-colour build writes upwards from the start, one byte a pixel
 *    over raw rows of 1.5 bytes a pixel, and holds the next row's lines in
 *    the second halves of its buffers before it writes.
 */
#include "prescan_build.h"

#include <string.h>

#include <initializer_list>

#include "colour/dib_header.h"
#include "colour/plane_rows.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "prescan_colours.h"
#include "prescan_picture.h"
#include "prescan_pump.h"

namespace {

struct BuildBuffers {
    LocalBuffer row, blue, red, green;
};

struct Build {
    ScanGeometry geometry;
    ProgressPanel* panel;
    BYTE* pixels;
    DWORD rowBytes;
    BuildBuffers buffers;
};

const BYTE* slotOf(const Build& b, DWORD row, DWORD plane) {
    return b.pixels + rawSlotOf(b.geometry, row, plane) * b.geometry.planeLineBytes;
}

// The row's three lines into the plane buffers, at offset `at` of each.
void loadPlanes(Build& b, DWORD row, DWORD at) {
    const WORD bytes = b.geometry.planeLineBytes;
    memcpy(b.buffers.blue.bytes() + at, slotOf(b, row, 2), bytes);
    memcpy(b.buffers.red.bytes() + at, slotOf(b, row, 1), bytes);
    memcpy(b.buffers.green.bytes() + at, slotOf(b, row, 0), bytes);
}

void writeRow(Build& b, DWORD position) { memcpy(b.pixels + position * b.rowBytes, b.buffers.row.bytes(), b.rowBytes); }

void widenGrey4(const BYTE* line, WORD bytes, BYTE* row) {
    for (WORD i = 0; i < bytes; i++) {
        const BYTE v = line[i];
        row[2 * i] = static_cast<BYTE>((((v >> 6) & 3) << 4) | ((v >> 4) & 3));
        row[2 * i + 1] = static_cast<BYTE>((((v >> 2) & 3) << 4) | (v & 3));
    }
}

ResultCode buildGrey(Build& b) {
    const ScanGeometry& g = b.geometry;
    for (DWORD r = 0; r < g.areaHeight; r++) {
        pumpPrescanMessage(*b.panel);
        if (cancelRequested(*b.panel)) return ResultCancelled;
        const BYTE* line = slotOf(b, r, 0);
        if (g.dataType == DataTypeGrey4)
            widenGrey4(line, g.planeLineBytes, b.buffers.row.bytes());
        else
            memcpy(b.buffers.row.bytes(), line, g.planeLineBytes);
        writeRow(b, g.areaHeight - 1 - r);
    }
    return ResultSuccess;
}

ResultCode buildColour(Build& b) {
    const ScanGeometry& g = b.geometry;
    for (DWORD r = 0; r < g.areaHeight; r++) {
        pumpMessages(*b.panel);
        if (cancelRequested(*b.panel)) return ResultCancelled;
        loadPlanes(b, r, 0);
        convertPlanes(g.dataType, b.buffers.green.bytes(), b.buffers.red.bytes(), b.buffers.blue.bytes(),
                      g.planeLineBytes, b.buffers.row.bytes());
        writeRow(b, g.areaHeight - 1 - r);
    }
    return ResultSuccess;
}

ResultCode buildColour256(Build& b, HPALETTE palette, BYTE* cache) {
    const ScanGeometry& g = b.geometry;
    const WORD bytes = g.planeLineBytes;
    BYTE* blue = b.buffers.blue.bytes();
    BYTE* red = b.buffers.red.bytes();
    BYTE* green = b.buffers.green.bytes();
    loadPlanes(b, g.areaHeight - 1, 0);
    for (DWORD built = 0; built < g.areaHeight; built++) {
        pumpMessages(*b.panel);
        if (cancelRequested(*b.panel)) return ResultCancelled;
        const DWORD row = g.areaHeight - 1 - built;
        if (row > 0) loadPlanes(b, row - 1, bytes);
        BYTE* out = b.buffers.row.bytes();
        for (WORD i = 0; i < bytes; i++) {
            *out++ = previewColourIndex(palette, cache, blue[i] >> 4, green[i] >> 4, red[i] >> 4);
            *out++ = previewColourIndex(palette, cache, blue[i] & 0x0F, green[i] & 0x0F, red[i] & 0x0F);
        }
        writeRow(b, built);
        memcpy(blue, blue + bytes, bytes);
        memcpy(red, red + bytes, bytes);
        memcpy(green, green + bytes, bytes);
    }
    return ResultSuccess;
}

// Bytes a converted row fills, per byte of each raw line.
DWORD rowBytesPerLineByte(WORD dataType) {
    switch (dataType) {
    case DataTypeGrey4:
    case DataTypeColour256: return 2;
    case DataTypeFullColour: return 3;
    case DataTypeColour8:
    case DataTypeColour64: return 4;
    default: return 1;
    }
}

// A picture made for these parameters always fits; one made for others
// must not be written beyond its block.
bool fitsPicture(const Build& b, DWORD pixelBytes) {
    const ScanGeometry& g = b.geometry;
    return g.totalLines * g.planeLineBytes <= pixelBytes && b.rowBytes * g.areaHeight <= pixelBytes &&
           rowBytesPerLineByte(g.dataType) * g.planeLineBytes <= b.rowBytes;
}

bool allocateBuffers(Build& b) {
    const ScanGeometry& g = b.geometry;
    if (b.rowBytes == 0 || b.rowBytes > 0xFFFF) return false;
    if (!b.buffers.row.allocate(LHND, static_cast<UINT>(b.rowBytes)) || !b.buffers.row.lock()) return false;
    if (!g.colour) return true;
    // 256 colours hold two rows' lines a buffer; a local block is at most 64 KB.
    const DWORD planeBytes = (g.dataType == DataTypeColour256 ? 2u : 1u) * g.planeLineBytes;
    if (planeBytes == 0 || planeBytes > 0xFFFF) return false;
    for (LocalBuffer* buffer : {&b.buffers.blue, &b.buffers.red, &b.buffers.green})
        if (!buffer->allocate(LHND, static_cast<UINT>(planeBytes)) || !buffer->lock()) return false;
    return true;
}

}   // namespace

ResultCode buildPreviewPixels(PageRecord& page, HGLOBAL picture, HPALETTE palette, HLOCAL colourBlock) {
    Build b{};
    b.geometry = page.geometry;
    b.panel = page.panel;
    const ScanGeometry& g = b.geometry;
    GlobalLockGuard header(picture);
    if (header.bytes() == NULL) return ResultNoMemory;
    const DWORD bitCount = getWord(header.bytes(), BiBitCountOffset);
    b.rowBytes = ((bitCount * g.areaWidth + 31) / 8) & ~3u;
    b.pixels = previewPixels(header.bytes());
    if (!fitsPicture(b, previewPixelBytes(picture, header.bytes()))) return ResultNoMemory;
    if (!allocateBuffers(b)) return ResultNoMemory;
    if (!g.colour) return buildGrey(b);
    if (g.dataType != DataTypeColour256) return buildColour(b);
    BYTE* cache = colourBlock ? static_cast<BYTE*>(LocalLock(colourBlock)) : NULL;
    if (cache == NULL) return ResultNoMemory;
    const ResultCode result = buildColour256(b, palette, cache);
    LocalUnlock(colourBlock);
    return result;
}

ResultCode buildPreviewPixels(const BYTE* params, HGLOBAL picture, HPALETTE palette, HLOCAL colourBlock) {
    PageRecord page;
    startPageRecord(page, params);
    return buildPreviewPixels(page, picture, palette, colourBlock);
}
