/*
 * The reduction pass.  Raw lines are read a chunk of rows at a time (one
 * read per plane, or one read of interleaved lines), converted into a row
 * area that fills from its end so that it holds its rows in file order,
 * and written many rows at once.  The finishing step runs on every way out
 * of the loop so that the raw area is always cut off again.
 */
#include "colour_reduction.h"

#include "colour_cache.h"
#include "core/byte_access.h"
#include "core/guards.h"
#include "core/local_buffers.h"
#include "core/scan_params.h"
#include "dib_header.h"
#include "models/model_profile.h"
#include "page/page_record.h"
#include "page/progress_panel.h"
#include "plane_rows.h"
#include "platform.h"

namespace {

constexpr WORD SamplingPercent = 30;
enum Plane { Green, Red, Blue, PlaneCount };
enum { BfSizeOffset = 2, FileHeaderBytes = 14 };

struct ReductionPage {
    PageRecord& record;
    const ScanGeometry& geometry;
    bool pageSequential;
    DWORD rowBytes;
    DWORD dataStart;
    DWORD rawStart;
};

struct ReductionBuffers {
    LocalBuffer local;
    GlobalBuffer global;
    BYTE* chunk[PlaneCount] = {};   // page-sequential: one area per plane; line-sequential: chunk[0]
    BYTE* rowArea = NULL;
    DWORD rowsPerChunk = 0;
    DWORD rowsPerRowArea = 0;
};

// The pass needs the information block locked once; the rows lie where
// the page record says.
ResultCode preparePage(HGLOBAL info, ReductionPage* page) {
    const WORD dataType = page->geometry.dataType;
    bool wanted = page->pageSequential ? isColourType(dataType) != 0 : dataType == DataTypeColour256;
    if (!wanted || info == 0) return ResultNoMemory;
    GlobalLockGuard header(info);
    if (header.bytes() == NULL) return ResultNoMemory;
    page->rowBytes = page->geometry.rowBytes;
    page->dataStart = page->record.layout.dataStart;
    page->rawStart = page->record.layout.rawStart;
    return ResultSuccess;
}

// The three lines of a row need 3 x planeLineBytes beside its row.
DWORD linesNeed(const ReductionPage& page) { return 3u * page.geometry.planeLineBytes; }
DWORD nearNeed(const ReductionPage& page) { return linesNeed(page) + page.rowBytes; }

DWORD atMost(DWORD value, DWORD limit) { return value > limit ? limit : value; }

// A local block by the sizing rule; a need beyond the largest grid size has none.
bool obtainLocal(LocalBuffer& buffer, DWORD need) {
    if (need == 0 || need >= LargestBufferSize) return false;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(static_cast<UINT>(need), &size);
    return buffer.adopt(block, size) && buffer.lock();
}

bool obtainGlobal(GlobalBuffer& buffer, DWORD need) {
    if (need == 0 || need >= LargestBufferSize) return false;
    UINT size = 0;
    HGLOBAL block = allocateGlobalBuffer(static_cast<UINT>(need), &size);
    return buffer.adopt(block, size) && buffer.lock();
}

void placeChunkAreas(const ReductionPage& page, ReductionBuffers& b) {
    const DWORD planeBytes = b.rowsPerChunk * page.geometry.planeLineBytes;
    for (int c = 0; c < PlaneCount; c++) b.chunk[c] = b.local.bytes() + static_cast<DWORD>(c) * planeBytes;
}

// One local block: the chunk areas, then the row area.
bool allocateNear(const ReductionPage& page, ReductionBuffers& b) {
    const DWORD need = nearNeed(page);
    if (!obtainLocal(b.local, need)) return false;
    b.rowsPerChunk = atMost(b.local.size() / need, page.geometry.areaHeight);
    b.rowsPerRowArea = b.rowsPerChunk;
    placeChunkAreas(page, b);
    b.rowArea = b.local.bytes() + b.rowsPerChunk * linesNeed(page);
    return true;
}

bool allocateSplit(const ReductionPage& page, ReductionBuffers& b) {
    const DWORD need = linesNeed(page);
    if (!obtainLocal(b.local, need) || !obtainGlobal(b.global, page.rowBytes)) return false;
    b.rowsPerChunk = b.local.size() / need;
    b.rowsPerRowArea = atMost(b.global.size() / page.rowBytes, page.geometry.areaHeight);
    placeChunkAreas(page, b);
    b.rowArea = b.global.bytes();
    return true;
}

bool readChunk(const ReductionPage& page, const ReductionBuffers& b, DWORD rowsDone, DWORD rows) {
    const ScanGeometry& g = page.geometry;
    if (!page.pageSequential)
        return readPageBytes(page.record, page.rawStart + rowsDone * linesNeed(page), b.chunk[0],
                             rows * linesNeed(page));
    for (int c = 0; c < PlaneCount; c++) {
        DWORD firstLine = static_cast<DWORD>(c) * g.areaHeight + rowsDone;
        if (!readPageBytes(page.record, page.rawStart + firstLine * g.planeLineBytes, b.chunk[c],
                           rows * g.planeLineBytes))
            return false;
    }
    return true;
}

void convertChunkRow(const ReductionPage& page, const ReductionBuffers& b, DWORD k, BYTE* row) {
    const WORD lineBytes = page.geometry.planeLineBytes;
    const BYTE* green;
    const BYTE* red;
    const BYTE* blue;
    if (page.pageSequential) {
        green = b.chunk[Green] + k * lineBytes;
        red = b.chunk[Red] + k * lineBytes;
        blue = b.chunk[Blue] + k * lineBytes;
    } else {
        green = b.chunk[0] + 3 * k * lineBytes;
        red = green + lineBytes;
        blue = red + lineBytes;
    }
    convertPlanes(page.geometry.dataType, green, red, blue, lineBytes, row);
}

WORD reductionPercent(const ReductionPage& page, DWORD converted) {
    const DWORD height = page.geometry.areaHeight;
    if (page.geometry.dataType == DataTypeColour256)
        return static_cast<WORD>(SamplingPercent + converted * 70 / height);
    return static_cast<WORD>(converted * 100 / height);
}

struct RowWriter {
    const ReductionPage& page;
    const ReductionBuffers& buffers;
    DWORD converted = 0;
    DWORD pending = 0;

    BYTE* nextSlot() const { return buffers.rowArea + (buffers.rowsPerRowArea - pending - 1) * page.rowBytes; }

    // The rows held go just above the rows written so far (files are bottom-up).
    bool flush() {
        DWORD rows = pending;
        pending = 0;
        return writePageBytes(page.record, page.dataStart + (page.geometry.areaHeight - converted) * page.rowBytes,
                              buffers.rowArea, rows * page.rowBytes);
    }
    // What is still held at the end: the last rows of the page, the file's first.
    bool flushTail() {
        if (pending == 0) return true;
        DWORD rows = pending;
        pending = 0;
        return writePageBytes(page.record, page.dataStart,
                              buffers.rowArea + (buffers.rowsPerRowArea - rows) * page.rowBytes, rows * page.rowBytes);
    }
};

ResultCode chunkLoop(const ReductionPage& page, const ReductionBuffers& b, RowWriter& writer) {
    const DWORD height = page.geometry.areaHeight;
    for (DWORD done = 0; done < height;) {
        pumpMessages(*page.record.panel);
        if (cancelRequested(*page.record.panel)) return ResultCancelled;
        DWORD rows = atMost(b.rowsPerChunk, height - done);
        if (!readChunk(page, b, done, rows)) return ResultFileIo;
        for (DWORD k = 0; k < rows; k++) {
            convertChunkRow(page, b, k, writer.nextSlot());
            writer.converted++;
            writer.pending++;
            if (writer.pending >= b.rowsPerRowArea && !writer.flush()) return ResultFileIo;
            showPercent(*page.record.panel, reductionPercent(page, writer.converted));
        }
        done += rows;
    }
    return ResultSuccess;
}

// Writes what is pending and cuts the raw area off at the header's bfSize.
// A length that cannot be set would leave more than bfSize bytes behind a
// success, so that failure counts like any other failure of the file.
ResultCode finish(RowWriter& writer, ResultCode result) {
    if (!writer.flushTail() && result == ResultSuccess) result = ResultFileIo;
    showPercent(*writer.page.record.panel, 100);
    BYTE fileHeader[FileHeaderBytes];
    if (!readPageBytes(writer.page.record, 0, fileHeader, FileHeaderBytes)) return ResultFileIo;
    WORD dosResult = 0;
    if (!DosSetFileLength(static_cast<WORD>(writer.page.record.file.get()), getDword(fileHeader, BfSizeOffset),
                          &dosResult) &&
        result == ResultSuccess)
        result = ResultFileIo;
    return result;
}

// The page's file, or the scan file by its path opened here (65 when it cannot be).
ResultCode runPass(LPCSTR path, ReductionPage& page, const ReductionBuffers& buffers, HPALETTE palette) {
    const bool cached = page.geometry.dataType == DataTypeColour256;
    if (cached && !lockColourCache(palette)) return ResultNoMemory;
    ResultCode result;
    if (path != nullptr && !openPageFile(page.record, path, OF_READWRITE | OF_SHARE_EXCLUSIVE)) {
        result = ResultFileCreate;
    } else {
        RowWriter writer{page, buffers, 0, 0};
        result = finish(writer, chunkLoop(page, buffers, writer));
    }
    if (path != nullptr) page.record.file.close();
    if (cached) unlockColourCache();
    return result;
}

using Allocator = bool (*)(const ReductionPage&, ReductionBuffers&);

ResultCode reduce(PageRecord& record, LPCSTR path, HGLOBAL info, HPALETTE palette, bool pageSequential,
                  Allocator allocate) {
    ReductionPage page{record, record.geometry, pageSequential, 0, 0, 0};
    ResultCode result = preparePage(info, &page);
    if (result != ResultSuccess) return result;
    ReductionBuffers buffers;
    if (!allocate(page, buffers)) return ResultNoMemory;
    return runPass(path, page, buffers, palette);
}

// The near variant when a row and its three lines fit the local heap now.
ResultCode reducePages(PageRecord& record, LPCSTR path, HGLOBAL info, HPALETTE palette) {
    ReductionPage page{record, record.geometry, true, 0, 0, 0};
    ResultCode result = preparePage(info, &page);
    if (result != ResultSuccess) return result;
    if (record.plan.reductionNeed <= largestLocalBlock())
        return reduce(record, path, info, palette, true, allocateNear);
    // The earlier generation has no split variant.
    if (!hasOptionUnits(modelProfile)) return ResultNoMemory;
    return reduce(record, path, info, palette, true, allocateSplit);
}

// A record for a scan file named by its path.
ResultCode byPath(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette,
                  ResultCode (*pass)(PageRecord&, LPCSTR, HGLOBAL, HPALETTE)) {
    PageRecord record;
    startPageRecord(record, params);
    return pass(record, path, info, palette);
}

ResultCode nearPages(PageRecord& record, LPCSTR path, HGLOBAL info, HPALETTE palette) {
    return reduce(record, path, info, palette, true, allocateNear);
}
ResultCode splitPages(PageRecord& record, LPCSTR path, HGLOBAL info, HPALETTE palette) {
    return reduce(record, path, info, palette, true, allocateSplit);
}
ResultCode lines(PageRecord& record, LPCSTR path, HGLOBAL info, HPALETTE palette) {
    return reduce(record, path, info, palette, false, allocateNear);
}

}   // namespace

ResultCode reducePageSequential(PageRecord& page, HGLOBAL info, HPALETTE palette) {
    return reducePages(page, nullptr, info, palette);
}

ResultCode reduceLineSequential(PageRecord& page, HGLOBAL info, HPALETTE palette) {
    return lines(page, nullptr, info, palette);
}

ResultCode reducePageSequential(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette) {
    return byPath(path, params, info, palette, reducePages);
}

ResultCode reducePageSequentialNear(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette) {
    return byPath(path, params, info, palette, nearPages);
}

ResultCode reducePageSequentialSplit(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette) {
    return byPath(path, params, info, palette, splitPages);
}

ResultCode reduceLineSequential(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette) {
    return byPath(path, params, info, palette, lines);
}
