/*
 * The raw strategy: page-sequential colour and 256 colours keep the
 * scanner's lines as they arrive, in the raw area behind the image area;
 * the colour passes turn them into rows later.  Lines are collected in one
 * local buffer and written many at a time.
 *
 * On the option-unit generation progress is shown once per block, and
 * whatever ends the transfer, lines still held go to the end of the raw
 * area.  The earlier generation writes a turn when the buffer is full, at
 * the page's last line or a line that ends the page, and shows progress
 * after every acknowledged line.
 */
#include "core/guards.h"
#include "core/local_buffers.h"
#include "core/scan_params.h"
#include "page/progress_panel.h"
#include "reception_internal.h"

namespace {

constexpr WORD MaximumLinesPerBlock = 255;

struct RawBuffer {
    LocalBuffer block;
    DWORD capacityLines = 0;    // what the block physically holds
    DWORD linesPerBuffer = 0;   // when a flush is due
    WORD linesPerBlock = 0;
};

struct RawSink {
    PageRecord& page;
    RawBuffer& buffer;
    bool singleLines;   // earlier generation
    DWORD received = 0;
    DWORD pending = 0;
    DWORD written = 0;

    WORD lineBytes() const { return page.geometry.planeLineBytes; }
    BYTE* nextLine() const { return buffer.block.bytes() + pending * lineBytes(); }
};

bool allocateRaw(RawSink& sink) {
    const ScanGeometry& g = sink.page.geometry;
    RawBuffer& buffer = sink.buffer;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(g.planeLineBytes, &size);
    if (!buffer.block.adopt(block, size) || !buffer.block.lock()) return false;
    buffer.capacityLines = size / g.planeLineBytes;
    DWORD lines = buffer.capacityLines;
    if (sink.singleLines) {
        const DWORD pageLines = 3u * g.areaHeight;
        lines = lines > pageLines ? pageLines : lines - lines % 3;
    } else if (lines > MaximumLinesPerBlock) {
        lines -= lines % MaximumLinesPerBlock;
        buffer.linesPerBlock = MaximumLinesPerBlock;
    } else {
        if (g.colourSequence == LineSequential) lines -= lines % 3;
        buffer.linesPerBlock = static_cast<WORD>(lines);
    }
    buffer.linesPerBuffer = lines;
    return lines > 0;
}

ResultCode writeLines(RawSink& sink, DWORD firstLine, DWORD count) {
    const DWORD offset = sink.page.layout.rawStart + firstLine * sink.lineBytes();
    if (!writePageBytes(sink.page, offset, sink.buffer.block.bytes(), count * sink.lineBytes())) return ResultFileIo;
    return ResultSuccess;
}

ResultCode flush(RawSink& sink) {
    if (sink.pending == 0) return ResultSuccess;
    const DWORD lines = sink.pending;
    const DWORD first = sink.written;
    sink.written += lines;
    sink.pending = 0;
    return writeLines(sink, first, lines);
}

RawSink& rawSink(void* context) { return *static_cast<RawSink*>(context); }

DWORD linesTaken(const void* context) { return static_cast<const RawSink*>(context)->received; }

// A unit must fit the room left behind the lines already pending, and the
// lines the page has left: anything else would overrun the buffer or the raw area.
BYTE* placeFor(void* context, const TransferUnit& unit) {
    RawSink& sink = rawSink(context);
    if (unit.lineBytes != sink.lineBytes()) return nullptr;
    if (!sink.singleLines &&
        (unit.lineCount > sink.buffer.linesPerBlock || sink.pending + unit.lineCount > sink.buffer.capacityLines ||
         unit.lineCount > sink.page.geometry.totalLines - sink.received))
        return nullptr;
    return sink.nextLine();
}

ResultCode take(void* context, const TransferUnit& unit) {
    RawSink& sink = rawSink(context);
    sink.received += unit.lineCount;
    sink.pending += unit.lineCount;
    if (sink.singleLines) {
        if (unit.endsPlane || sink.pending >= sink.buffer.linesPerBuffer ||
            sink.received == sink.page.geometry.totalLines)
            return flush(sink);
        return ResultSuccess;
    }
    if (sink.pending >= sink.buffer.linesPerBuffer) {
        ResultCode result = flush(sink);
        if (result != ResultSuccess) return result;
    }
    reportLines(sink.page, sink.received);
    return ResultSuccess;
}

ResultCode planeEnded(void* context) {
    RawSink& sink = rawSink(context);
    // Single lines were written as the ending line arrived.
    if (sink.singleLines) return ResultSuccess;
    return flush(sink);
}

ResultCode answered(void* context) {
    RawSink& sink = rawSink(context);
    if (sink.singleLines) reportLines(sink.page, sink.received);
    return ResultSuccess;
}

// Whatever ended the block transfer, lines still held go to the end of the
// raw area; the percent ends at 100.  Single lines have nothing held back
// and show 100 only after a success.
ResultCode finish(RawSink& sink, ResultCode result) {
    if (sink.singleLines) {
        if (result == ResultSuccess) showPercent(*sink.page.panel, 100);
        return result;
    }
    if (sink.pending > 0) {
        const ResultCode tail = writeLines(sink, sink.page.geometry.totalLines - sink.pending, sink.pending);
        if (result == ResultSuccess) result = tail;
    }
    showPercent(*sink.page.panel, 100);
    return result;
}

}   // namespace

ResultCode receiveRawLines(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening) {
    RawBuffer buffer;
    RawSink sink{page, buffer, transferPlanFor(page.geometry, 0).form == TransferForm::Lines};
    if (!allocateRaw(sink)) return ResultNoMemory;
    ResultCode result = openReception(page, channel, opening, page.geometry.imageBytes + page.layout.rawAreaBytes);
    if (result == ResultSuccess) {
        TransferSink procedures = {&sink, linesTaken, placeFor, take, planeEnded, answered};
        const TransferPlan plan = transferPlanFor(page.geometry, static_cast<BYTE>(buffer.linesPerBlock));
        result = finish(sink, pumpTransfer(channel.handle(), plan, page.geometry.totalLines, procedures, *page.panel));
    }
    channel.close();
    buffer.block.release();
    return result;
}
