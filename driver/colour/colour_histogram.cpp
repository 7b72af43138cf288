/*
 * Histogram sampling and the palette choice.  Only a sparse grid of the
 * page is read (one seek and one read per line of a sampled row), so the
 * sample costs little next to the reduction pass that follows.
 */
#include "colour_histogram.h"

#include "core/byte_access.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "dib_header.h"
#include "page/page_record.h"
#include "page/progress_panel.h"

namespace {

constexpr WORD SampledRows = 50;
constexpr WORD SampledPixels = 100;
constexpr WORD SamplingPercent = 30;

enum Plane { Green, Red, Blue, PlaneCount };

struct SampleLines {
    LocalBuffer blocks[PlaneCount];   // one block for all three lines, or one per plane
    BYTE* line[PlaneCount] = {};
};

bool allocateLines(SampleLines& lines, WORD planeLineBytes, bool pageSequential) {
    if (pageSequential) {
        for (int c = 0; c < PlaneCount; c++) {
            if (!lines.blocks[c].allocate(LMEM_FIXED, planeLineBytes) || !lines.blocks[c].lock()) return false;
            lines.line[c] = lines.blocks[c].bytes();
        }
        return true;
    }
    if (!lines.blocks[0].allocate(LMEM_FIXED, 3u * planeLineBytes) || !lines.blocks[0].lock()) return false;
    for (int c = 0; c < PlaneCount; c++) lines.line[c] = lines.blocks[0].bytes() + c * planeLineBytes;
    return true;
}

// One line, read in one 16-bit read.
bool readLine(HFILE file, DWORD offset, BYTE* line, WORD bytes) {
    if (_llseek(file, static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset)) return false;
    return _lread(file, line, bytes) == bytes;
}

// The offset of row r's line of a plane in the raw area.
DWORD lineOffset(const ScanGeometry& g, DWORD rawStart, WORD row, int plane, bool pageSequential) {
    DWORD lineNumber =
        pageSequential ? static_cast<DWORD>(plane) * g.areaHeight + row : 3u * row + static_cast<DWORD>(plane);
    return rawStart + lineNumber * g.planeLineBytes;
}

BYTE nibbleOf(const BYTE* line, WORD pixel) {
    BYTE b = line[pixel / 2];
    return (pixel % 2 == 0) ? static_cast<BYTE>(b >> 4) : static_cast<BYTE>(b & 0x0F);
}

void countPixels(BYTE* bins, const SampleLines& lines, WORD pixels, WORD pixelStep) {
    for (DWORD p = 0; p < pixels; p += pixelStep) {
        WORD pixel = static_cast<WORD>(p);
        BYTE blue = nibbleOf(lines.line[Blue], pixel);
        BYTE green = nibbleOf(lines.line[Green], pixel);
        BYTE red = nibbleOf(lines.line[Red], pixel);
        BYTE* bin = bins + static_cast<DWORD>(colourKey(blue, green, red)) * HistogramBinBytes;
        bin[HistogramBlueOffset] = static_cast<BYTE>(blue * 17);
        bin[HistogramGreenOffset] = static_cast<BYTE>(green * 17);
        bin[HistogramRedOffset] = static_cast<BYTE>(red * 17);
        putDword(bin, HistogramCountOffset, getDword(bin, HistogramCountOffset) + 1);
    }
}

ResultCode sampleRows(PageRecord& page, BYTE* bins, SampleLines& lines, bool pageSequential) {
    const ScanGeometry& g = page.geometry;
    const HFILE file = page.file.get();
    const DWORD rawStart = page.layout.rawStart;
    const WORD pixels = static_cast<WORD>(2 * g.planeLineBytes);
    const WORD rowStep = g.areaHeight / SampledRows > 0 ? g.areaHeight / SampledRows : 1;
    const WORD pixelStep = pixels / SampledPixels > 0 ? pixels / SampledPixels : 1;
    for (DWORD r = 0; r < g.areaHeight; r += rowStep) {
        WORD row = static_cast<WORD>(r);
        pumpMessages(*page.panel);
        if (cancelRequested(*page.panel)) return ResultCancelled;
        for (int c = 0; c < PlaneCount; c++)
            if (!readLine(file, lineOffset(g, rawStart, row, c, pageSequential), lines.line[c], g.planeLineBytes))
                return ResultFileIo;
        countPixels(bins, lines, pixels, pixelStep);
        showPercent(*page.panel,
                    g.areaHeight == 1 ? SamplingPercent : static_cast<WORD>(r * SamplingPercent / g.areaHeight));
    }
    return ResultSuccess;
}

}   // namespace

namespace {

// Over the page's file, or the scan file by its path opened here once the
// line buffers are had (66 when it cannot be).
ResultCode sample(PageRecord& page, LPCSTR path, HGLOBAL histogram, BYTE colourSequence) {
    if (page.geometry.dataType != DataTypeColour256) return ResultNoMemory;
    const bool pageSequential = colourSequence == PageSequential;
    ResultCode result = ResultSuccess;
    {
        SampleLines lines;
        if (!allocateLines(lines, page.geometry.planeLineBytes, pageSequential)) {
            result = ResultNoMemory;
        } else if (path != nullptr && !openPageFile(page, path, OF_READ | OF_SHARE_EXCLUSIVE)) {
            result = ResultFileIo;
        } else {
            GlobalLockGuard bins(histogram);
            if (bins.bytes() == NULL)
                result = ResultNoMemory;
            else
                result = sampleRows(page, bins.bytes(), lines, pageSequential);
        }
        if (path != nullptr) page.file.close();
    }
    // The sampling phase ends at 30 whatever stopped it.
    showPercent(*page.panel, SamplingPercent);
    return result;
}

}   // namespace

ResultCode sampleHistogram(PageRecord& page, HGLOBAL histogram, BYTE colourSequence) {
    return sample(page, nullptr, histogram, colourSequence);
}

ResultCode sampleHistogram(LPCSTR path, const BYTE* params, HGLOBAL histogram, BYTE colourSequence) {
    PageRecord page;
    startPageRecord(page, params);
    return sample(page, path, histogram, colourSequence);
}

int selectPalette(BYTE* header, HGLOBAL histogram) {
    if (header == NULL || getDword(header, BiSizeOffset) != BitmapInfoHeaderSize) return 0;
    GlobalLockGuard locked(histogram);
    BYTE* bins = locked.bytes();
    if (bins == NULL) return 0;
    BYTE* table = header + BitmapInfoHeaderSize;
    // Slot i searches only from bin i upwards and takes the first of the
    // largest counts; a chosen bin is emptied so later slots pass it over.
    for (DWORD slot = 0; slot < PaletteSlots; slot++) {
        DWORD pick = slot;
        DWORD best = getDword(bins + slot * HistogramBinBytes, HistogramCountOffset);
        for (DWORD j = slot + 1; j < ColourKeyCount; j++) {
            DWORD count = getDword(bins + j * HistogramBinBytes, HistogramCountOffset);
            if (count > best) {
                best = count;
                pick = j;
            }
        }
        BYTE* bin = bins + pick * HistogramBinBytes;
        BYTE* entry = table + slot * 4;
        entry[0] = bin[HistogramBlueOffset];
        entry[1] = bin[HistogramGreenOffset];
        entry[2] = bin[HistogramRedOffset];
        entry[3] = 0;
        putDword(bin, HistogramCountOffset, 0);
    }
    return 1;
}
