/*
 * The direct strategies: received lines become rows at once.  The row area
 * fills from its end towards its start, so that it holds its rows in file
 * order (the file is bottom-up) and each flush is one seek and one write.
 *
 * receiveRows keeps the receive area and the row area in one local block;
 * the split form (option-unit generation only) moves the row area to a
 * global block when the near heap cannot hold a colour row and its lines.
 *
 * Rows on the option-unit generation are converted as each block arrives
 * and progress is shown per row.  The earlier generation receives in turns:
 * lines one by one into the receive area, progress per line, and the turn's
 * rows converted and written when the receive area is full, the page has no
 * more lines, or a line ends the page.
 */
#include "core/guards.h"
#include "core/local_buffers.h"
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
    WORD receiveLines = 0;   // lines the receive area holds (the block size on the wire)
};

// The receiver's state: rows collected in file order, flushed when the
// area is full or the page ends.
struct RowSink {
    PageRecord& page;
    RowBuffers& buffers;
    bool turns;                // earlier generation: lines in turns, rows at a turn's end
    DWORD receivedLines = 0;   // lines of the rows converted so far
    DWORD receivedRows = 0;
    WORD pending = 0;     // rows in the row area
    WORD turnLines = 0;   // lines of the current turn in the receive area

    const ScanGeometry& geometry() const { return page.geometry; }
    BYTE* nextSlot() const { return buffers.rowArea + (buffers.rowsPerBuffer - pending - 1) * geometry().rowBytes; }
};

WORD linesForRows(const RowSink& sink, DWORD rows) {
    DWORD lines = rows * sink.geometry().planes;
    if (!sink.turns && lines > MaximumLinesPerBlock) lines = MaximumLinesPerBlock;
    return static_cast<WORD>(lines);
}

bool allocateNear(RowSink& sink) {
    const ScanGeometry& g = sink.geometry();
    RowBuffers& b = sink.buffers;
    const DWORD need = sink.page.plan.nearNeed;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(static_cast<UINT>(need), &size);
    if (!b.near.adopt(block, size) || !b.near.lock()) return false;
    b.rowsPerBuffer = static_cast<WORD>(size / need);
    b.receiveLines = linesForRows(sink, b.rowsPerBuffer);
    b.receiveArea = b.near.bytes();
    b.rowArea = b.receiveArea + static_cast<DWORD>(b.receiveLines) * g.planeLineBytes;
    return b.rowsPerBuffer > 0;
}

bool allocateSplit(RowSink& sink) {
    const ScanGeometry& g = sink.geometry();
    RowBuffers& b = sink.buffers;
    const DWORD need = sink.page.plan.receiveNeed;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(static_cast<UINT>(need), &size);
    if (!b.near.adopt(block, size) || !b.near.lock()) return false;
    b.receiveLines = linesForRows(sink, size / need);
    b.receiveArea = b.near.bytes();
    UINT rowSize = 0;
    HGLOBAL rows = allocateGlobalBuffer(static_cast<UINT>(g.rowBytes), &rowSize);
    if (!b.far.adopt(rows, rowSize) || !b.far.lock()) return false;
    b.rowsPerBuffer = static_cast<WORD>(rowSize / g.rowBytes);
    b.rowArea = b.far.bytes();
    return b.rowsPerBuffer > 0 && b.receiveLines > 0;
}

ResultCode writeRows(RowSink& sink, DWORD offset, const BYTE* rows, DWORD count) {
    if (!writePageBytes(sink.page, offset, rows, count * sink.geometry().rowBytes)) return ResultFileIo;
    return ResultSuccess;
}

ResultCode rowDone(RowSink& sink) {
    sink.pending++;
    sink.receivedRows++;
    if (sink.pending < sink.buffers.rowsPerBuffer) return ResultSuccess;
    const ScanGeometry& g = sink.geometry();
    const DWORD offset = sink.page.layout.dataStart + (g.areaHeight - sink.receivedRows) * g.rowBytes;
    const WORD rows = sink.pending;
    sink.pending = 0;
    return writeRows(sink, offset, sink.buffers.rowArea, rows);
}

// The last rows of the page are the first rows of the file.
ResultCode flushAtStart(RowSink& sink) {
    if (sink.pending == 0) return ResultSuccess;
    const WORD rows = sink.pending;
    sink.pending = 0;
    const BYTE* first = sink.buffers.rowArea + (sink.buffers.rowsPerBuffer - rows) * sink.geometry().rowBytes;
    return writeRows(sink, sink.page.layout.dataStart, first, rows);
}

// Colour rows take three lines each; a remainder of a block is ignored.
ResultCode convertRows(RowSink& sink, WORD lineBytes, DWORD rows, bool reportEachRow) {
    const ScanGeometry& g = sink.geometry();
    for (DWORD j = 0; j < rows; j++) {
        convertRow(g, sink.buffers.receiveArea + j * g.planes * lineBytes, lineBytes, sink.nextSlot());
        sink.receivedLines += g.planes;
        ResultCode result = rowDone(sink);
        if (result != ResultSuccess) return result;
        if (reportEachRow) reportLines(sink.page, sink.receivedLines);
    }
    return ResultSuccess;
}

// A turn ends: its rows converted, the rows still held written at dataStart.
ResultCode endTurn(RowSink& sink) {
    const ScanGeometry& g = sink.geometry();
    const WORD lines = sink.turnLines;
    sink.turnLines = 0;
    const DWORD linesBefore = sink.receivedLines;
    ResultCode result = convertRows(sink, g.planeLineBytes, lines / g.planes, false);
    sink.receivedLines = linesBefore + lines;
    if (result != ResultSuccess) return result;
    return flushAtStart(sink);
}

// The lines a turn may still take: the receive area, or what the page has left.
DWORD turnRoom(const RowSink& sink) {
    DWORD room = sink.buffers.receiveLines;
    const DWORD left = sink.geometry().totalLines - sink.receivedLines;
    return room > left ? left : room;
}

RowSink& rowSink(void* context) { return *static_cast<RowSink*>(context); }

DWORD linesTaken(const void* context) { return static_cast<const RowSink*>(context)->receivedLines; }

// A unit the receive area cannot hold, or more lines than the page has
// left, would overrun the buffers or the image area.
BYTE* placeFor(void* context, const TransferUnit& unit) {
    RowSink& sink = rowSink(context);
    const ScanGeometry& g = sink.geometry();
    if (unit.lineBytes != g.planeLineBytes) return nullptr;
    if (sink.turns) return sink.buffers.receiveArea + static_cast<DWORD>(sink.turnLines) * unit.lineBytes;
    if (unit.lineCount > sink.buffers.receiveLines || unit.lineCount > g.totalLines - sink.receivedLines)
        return nullptr;
    return sink.buffers.receiveArea;
}

ResultCode take(void* context, const TransferUnit& unit) {
    RowSink& sink = rowSink(context);
    const ScanGeometry& g = sink.geometry();
    if (!sink.turns) return convertRows(sink, unit.lineBytes, g.colour ? unit.lineCount / 3u : unit.lineCount, true);
    sink.turnLines++;
    reportLines(sink.page, sink.receivedLines + sink.turnLines);
    return ResultSuccess;
}

ResultCode planeEnded(void* context) {
    RowSink& sink = rowSink(context);
    return sink.turns ? endTurn(sink) : flushAtStart(sink);
}

ResultCode answered(void* context) {
    RowSink& sink = rowSink(context);
    if (sink.turns && sink.turnLines == turnRoom(sink)) return endTurn(sink);
    return ResultSuccess;
}

}   // namespace

ResultCode receiveRows(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening, bool split) {
    RowBuffers buffers;
    RowSink sink{page, buffers, transferPlanFor(page.geometry, 0).form == TransferForm::Lines};
    if (!(split ? allocateSplit(sink) : allocateNear(sink))) return ResultNoMemory;
    ResultCode result = openReception(page, channel, opening, page.geometry.imageBytes);
    if (result == ResultSuccess) {
        TransferSink procedures = {&sink, linesTaken, placeFor, take, planeEnded, answered};
        const TransferPlan plan = transferPlanFor(page.geometry, static_cast<BYTE>(buffers.receiveLines));
        result = pumpTransfer(channel.handle(), plan, page.geometry.totalLines, procedures, *page.panel);
        // A page whose last block came without the end flag: its last rows
        // still belong at the start of the image area.
        if (result == ResultSuccess) result = flushAtStart(sink);
    }
    // Closing order: the device, then the buffers.
    channel.close();
    buffers.near.release();
    buffers.far.release();
    return result;
}
