/*
 * Reception into raw slots.  Slot s of the pixel area holds line T - 1 - n
 * in the order rows and planes have on the page, so line-sequential and
 * page-sequential colour leave the same layout: page-sequential lines step
 * through the slots of their plane three at a time.
 */
#include "prescan_receive.h"

#include <string.h>

#include "core/guards.h"
#include "models/model_profile.h"
#include "page/transfer_pump.h"
#include "prescan_picture.h"
#include "prescan_pump.h"

namespace {

struct SlotCursor {
    const ScanGeometry& geometry;
    ProgressPanel& panel;
    BYTE* pixels;
    BYTE* buffer;   // the receive buffer: 12 lines, or one line
    WORD bufferLines;
    bool pageSequential;
    DWORD received = 0;     // lines stored so far
    WORD plane = 0;         // page-sequential: the plane being received
    DWORD planeIndex = 0;   // page-sequential: line number of the next line, in page order
};

// A line that would fall outside the slots, or overrun its own, is the
// scanner's fault: the picture cannot hold it.
ResultCode storeLine(SlotCursor& c, const BYTE* line, WORD bytes) {
    const ScanGeometry& g = c.geometry;
    const DWORD index = c.pageSequential ? c.planeIndex : c.received;
    if (index >= g.totalLines) return ResultLinkFailure;
    memcpy(c.pixels + (g.totalLines - 1 - index) * g.planeLineBytes, line, bytes);
    if (c.pageSequential) c.planeIndex += 3;
    c.received++;
    return ResultSuccess;
}

SlotCursor& cursorOf(void* context) { return *static_cast<SlotCursor*>(context); }

DWORD linesTaken(const void* context) { return static_cast<const SlotCursor*>(context)->received; }

BYTE* placeFor(void* context, const TransferUnit& unit) {
    SlotCursor& c = cursorOf(context);
    if (unit.lineCount > c.bufferLines || unit.lineBytes > c.geometry.planeLineBytes) return nullptr;
    return c.buffer;
}

// Each line goes to its slot as it is processed, one message pumped after it.
ResultCode take(void* context, const TransferUnit& unit) {
    SlotCursor& c = cursorOf(context);
    for (WORD i = 0; i < unit.lineCount; i++) {
        ResultCode result = storeLine(c, c.buffer + i * unit.lineBytes, unit.lineBytes);
        if (result != ResultSuccess) return result;
        pumpPrescanMessage(c.panel);
    }
    return ResultSuccess;
}

// After the end of a plane with lines still due the scanner starts the
// next plane by itself.
ResultCode planeEnded(void* context) {
    SlotCursor& c = cursorOf(context);
    if (c.received < c.geometry.totalLines && c.pageSequential) {
        c.plane++;
        c.planeIndex = c.plane;
    }
    return ResultSuccess;
}

ResultCode answered(void*) { return ResultSuccess; }

}   // namespace

ResultCode receivePrescan(HGLOBAL picture, PageRecord& page) {
    if (picture == 0) return ResultNoMemory;
    const ScanGeometry& g = page.geometry;
    const bool blocks = hasOptionUnits(modelProfile);
    const WORD bufferLines = blocks ? PrescanLinesPerBlock : 1;
    const DWORD bufferBytes = static_cast<DWORD>(bufferLines) * g.planeLineBytes;
    LocalBuffer buffer;
    if (bufferBytes == 0 || bufferBytes > 0xFFFF) return ResultNoMemory;
    if (!buffer.allocate(LPTR, static_cast<UINT>(bufferBytes)) || !buffer.lock()) return ResultNoMemory;
    GlobalLockGuard header(picture);
    if (header.bytes() == NULL) return ResultNoMemory;
    // A picture made for another type, or none at all, has no room for the lines.
    if (g.totalLines * g.planeLineBytes > previewPixelBytes(picture, header.bytes())) return ResultNoMemory;
    OpenChannel channel;
    ResultCode result = channel.open();
    if (result != ResultSuccess) return result;
    // Line-sequential colour, monochrome and grey fill the slots in arrival
    // order; any other colour data steps through the slots of its plane.
    SlotCursor cursor{g,
                      *page.panel,
                      previewPixels(header.bytes()),
                      buffer.bytes(),
                      bufferLines,
                      g.colour && !g.lineSequentialColour};
    TransferSink sink = {&cursor, linesTaken, placeFor, take, planeEnded, answered};
    const TransferPlan plan = {blocks ? TransferForm::Blocks : TransferForm::Lines, PrescanLinesPerBlock,
                               lineEndMaskFor(g.lineSequentialColour)};
    return pumpTransfer(channel.handle(), plan, g.totalLines, sink, *page.panel);
}

ResultCode receivePrescan(HGLOBAL picture, const BYTE* params) {
    PageRecord page;
    startPageRecord(page, params);
    return receivePrescan(picture, page);
}
