/*
 * The direct strategies: received lines become rows at once.  The row area
 * fills from its end towards its start, so that it holds its rows in file
 * order (the file is bottom-up) and each flush is one seek and one write.
 *
 * receiveRows keeps the receive area and the row area in one local block;
 * receiveRowsSplit (option-unit generation only) moves the row area to a
 * global block when the near heap cannot hold a colour row and its lines.
 */
#include "core/scan_params.h"
#include "local_buffers.h"
#include "models/model_profile.h"
#include "progress_panel.h"
#include "reception_internal.h"
#include "row_conversion.h"

namespace {

constexpr WORD MaximumLinesPerBlock = 255;

struct RowBuffers {
    LocalBuffer near;
    GlobalBuffer far;
    BYTE* receiveArea = nullptr;
    BYTE* rowArea = nullptr;
    WORD rowsPerBuffer = 0;
    WORD receiveLines = 0;      // lines the receive area holds (the block size on the wire)
};

// Rows collected in file order, flushed when the area is full or the page ends.
struct RowWriter {
    ReceptionPage& page;
    RowBuffers& buffers;
    WORD pending = 0;
    DWORD receivedRows = 0;

    BYTE* nextSlot() const { return buffers.rowArea + (buffers.rowsPerBuffer - pending - 1) * page.geometry.rowBytes; }

    ResultCode rowDone() {
        pending++;
        receivedRows++;
        if (pending < buffers.rowsPerBuffer) return ResultSuccess;
        const ScanGeometry& g = page.geometry;
        DWORD offset = page.dataStart + (g.areaHeight - receivedRows) * g.rowBytes;
        ResultCode result = writeAt(page, offset, buffers.rowArea, pending * g.rowBytes);
        pending = 0;
        return result;
    }

    // The last rows of the page are the first rows of the file.
    ResultCode flushAtStart() {
        if (pending == 0) return ResultSuccess;
        const ScanGeometry& g = page.geometry;
        const BYTE* first = buffers.rowArea + (buffers.rowsPerBuffer - pending) * g.rowBytes;
        ResultCode result = writeAt(page, page.dataStart, first, pending * g.rowBytes);
        pending = 0;
        return result;
    }
};

WORD linesForRows(const ReceptionPage& page, DWORD rows) {
    DWORD lines = rows * page.geometry.planes;
    if (!page.earlierGeneration && lines > MaximumLinesPerBlock) lines = MaximumLinesPerBlock;
    return static_cast<WORD>(lines);
}

bool allocateNear(ReceptionPage& page, RowBuffers& buffers) {
    const ScanGeometry& g = page.geometry;
    DWORD need = g.rowBytes + static_cast<DWORD>(g.planes) * g.planeLineBytes;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(static_cast<UINT>(need), &size);
    if (!buffers.near.adopt(block, size) || !buffers.near.lock()) return false;
    buffers.rowsPerBuffer = static_cast<WORD>(size / need);
    buffers.receiveLines = linesForRows(page, buffers.rowsPerBuffer);
    buffers.receiveArea = buffers.near.bytes();
    buffers.rowArea = buffers.receiveArea + static_cast<DWORD>(buffers.receiveLines) * g.planeLineBytes;
    return buffers.rowsPerBuffer > 0;
}

bool allocateSplit(ReceptionPage& page, RowBuffers& buffers) {
    const ScanGeometry& g = page.geometry;
    DWORD need = static_cast<DWORD>(g.planes) * g.planeLineBytes;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(static_cast<UINT>(need), &size);
    if (!buffers.near.adopt(block, size) || !buffers.near.lock()) return false;
    buffers.receiveLines = linesForRows(page, size / need);
    buffers.receiveArea = buffers.near.bytes();
    UINT rowSize = 0;
    HGLOBAL rows = allocateGlobalBuffer(static_cast<UINT>(g.rowBytes), &rowSize);
    if (!buffers.far.adopt(rows, rowSize) || !buffers.far.lock()) return false;
    buffers.rowsPerBuffer = static_cast<WORD>(rowSize / g.rowBytes);
    buffers.rowArea = buffers.far.bytes();
    return buffers.rowsPerBuffer > 0 && buffers.receiveLines > 0;
}

// A block the receive area cannot hold, or more lines than the page has
// left, would overrun the buffers or the image area: refused as a link fault.
bool blockFits(const ReceptionPage& page, const RowBuffers& buffers, const BlockHeader& header, DWORD receivedLines) {
    return header.lineBytes == page.geometry.planeLineBytes && header.lineCount <= buffers.receiveLines &&
           header.lineCount <= page.geometry.totalLines - receivedLines;
}

ResultCode convertRows(RowWriter& writer, const BYTE* lines, WORD lineBytes, DWORD rows, DWORD* receivedLines) {
    const ScanGeometry& g = writer.page.geometry;
    for (DWORD j = 0; j < rows; j++) {
        convertRow(g, lines + j * g.planes * lineBytes, lineBytes, writer.nextSlot());
        *receivedLines += g.planes;
        ResultCode result = writer.rowDone();
        if (result != ResultSuccess) return result;
        if (!writer.page.earlierGeneration) reportLines(writer.page, *receivedLines);
    }
    return ResultSuccess;
}

ResultCode blockLoop(ReceptionPage& page, RowBuffers& buffers) {
    DeviceChannel channel = page.channel.handle();
    ResultCode result = startBlockTransfer(channel, static_cast<BYTE>(buffers.receiveLines));
    if (result != ResultSuccess) return result;
    RowWriter writer{page, buffers};
    const ScanGeometry& g = page.geometry;
    DWORD received = 0;
    while (received < g.totalLines) {
        BlockHeader header;
        if ((result = readBlockHeader(channel, &header)) != ResultSuccess) return result;
        if (!blockFits(page, buffers, header, received)) return ResultLinkFailure;
        if ((result = readPayload(channel, buffers.receiveArea, static_cast<WORD>(header.lineCount * header.lineBytes))) != ResultSuccess)
            return result;
        DWORD rows = g.colour ? header.lineCount / 3u : header.lineCount;
        if ((result = convertRows(writer, buffers.receiveArea, header.lineBytes, rows, &received)) != ResultSuccess) return result;
        if (header.status & BlockEndFlag) {
            if ((result = writer.flushAtStart()) != ResultSuccess) return result;
            continue;
        }
        if ((result = answerTransfer(channel, cancelRequested())) != ResultSuccess) return result;
    }
    // A page whose last block came without the end flag: its last rows
    // still belong at the start of the image area.
    return writer.flushAtStart();
}

// Earlier generation: lines one by one, in turns that fill the row area.
ResultCode lineLoop(ReceptionPage& page, RowBuffers& buffers) {
    DeviceChannel channel = page.channel.handle();
    ResultCode result = startLineTransfer(channel);
    if (result != ResultSuccess) return result;
    RowWriter writer{page, buffers};
    const ScanGeometry& g = page.geometry;
    DWORD received = 0;
    while (received < g.totalLines) {
        DWORD turnLines = buffers.receiveLines;
        if (turnLines > g.totalLines - received) turnLines = g.totalLines - received;
        DWORD linesRead = 0;
        bool pageEnded = false;
        while (linesRead < turnLines && !pageEnded) {
            LineHeader header;
            if ((result = readLineHeader(channel, &header)) != ResultSuccess) return result;
            if (header.byteCount != g.planeLineBytes) return ResultLinkFailure;
            if ((result = readPayload(channel, buffers.receiveArea + linesRead * header.byteCount, header.byteCount)) != ResultSuccess)
                return result;
            linesRead++;
            pageEnded = endsPageLine(page, header.status);
            reportLines(page, received + linesRead);
            if (!pageEnded && (result = answerTransfer(channel, cancelRequested())) != ResultSuccess) return result;
        }
        DWORD rowLines = received;
        if ((result = convertRows(writer, buffers.receiveArea, g.planeLineBytes, linesRead / g.planes, &rowLines)) != ResultSuccess)
            return result;
        received += linesRead;
        if ((result = writer.flushAtStart()) != ResultSuccess) return result;
    }
    return ResultSuccess;
}

ResultCode receiveWith(LPCSTR path, const BYTE* params, bool split) {
    ReceptionPage page;
    page.geometry = scanGeometryOf(params);
    page.earlierGeneration = !hasOptionUnits(modelProfile);
    RowBuffers buffers;
    if (!(split ? allocateSplit(page, buffers) : allocateNear(page, buffers))) return ResultNoMemory;
    ResultCode result = openReception(page, path, page.geometry.imageBytes);
    if (result != ResultSuccess) return result;
    result = page.earlierGeneration ? lineLoop(page, buffers) : blockLoop(page, buffers);
    // Closing order: the device, the buffers, the file.
    page.channel.close();
    buffers.near.release();
    buffers.far.release();
    page.file.close();
    return result;
}

}  // namespace

ResultCode receiveRows(LPCSTR path, const BYTE* params) { return receiveWith(path, params, false); }

ResultCode receiveRowsSplit(LPCSTR path, const BYTE* params) { return receiveWith(path, params, true); }
