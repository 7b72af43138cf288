/*
 * Reception into raw slots.  Slot s of the pixel area holds line T - 1 - n
 * in the order rows and planes have on the page, so line-sequential and
 * page-sequential colour leave the same layout: page-sequential lines step
 * through the slots of their plane three at a time.
 */
#include "prescan_receive.h"

#include <string.h>

#include "core/guards.h"
#include "core/scan_params.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"
#include "prescan_picture.h"
#include "prescan_pump.h"
#include "scan/image_transfer.h"
#include "scan/progress_panel.h"

namespace {

enum { LineSequentialEndMask = 0x2C, PageEndMask = 0x20 };

struct SlotCursor {
    ScanGeometry geometry;
    BYTE* pixels;
    bool pageSequential;
    DWORD received;       // lines stored so far
    WORD plane;           // page-sequential: the plane being received
    DWORD planeIndex;     // page-sequential: line number of the next line, in page order
};

SlotCursor cursorFor(const ScanGeometry& g, BYTE* pixels) {
    SlotCursor c{};
    c.geometry = g;
    c.pixels = pixels;
    c.pageSequential = g.colour && g.colourSequence != LineSequential;
    return c;
}

// A line that would fall outside the slots, or overrun its own, is the
// scanner's fault: the picture cannot hold it.
ResultCode storeLine(SlotCursor& c, const BYTE* line, WORD bytes) {
    const ScanGeometry& g = c.geometry;
    if (bytes > g.planeLineBytes) return ResultLinkFailure;
    const DWORD index = c.pageSequential ? c.planeIndex : c.received;
    if (index >= g.totalLines) return ResultLinkFailure;
    memcpy(c.pixels + (g.totalLines - 1 - index) * g.planeLineBytes, line, bytes);
    if (c.pageSequential) c.planeIndex += 3;
    c.received++;
    return ResultSuccess;
}

// After the end of a plane with lines still due the scanner starts the
// next plane by itself.
void endOfPlane(SlotCursor& c) {
    if (c.received < c.geometry.totalLines && c.pageSequential) {
        c.plane++;
        c.planeIndex = c.plane;
    }
}

ResultCode receiveBlocks(DeviceChannel channel, SlotCursor& c, BYTE* buffer) {
    ResultCode result = startBlockTransfer(channel, PrescanLinesPerBlock);
    if (result != ResultSuccess) return result;
    while (c.received < c.geometry.totalLines) {
        BlockHeader header;
        result = readBlockHeader(channel, &header);
        if (result != ResultSuccess) return result;
        if (header.lineCount > PrescanLinesPerBlock || header.lineBytes > c.geometry.planeLineBytes)
            return ResultLinkFailure;
        result = readPayload(channel, buffer, static_cast<WORD>(header.lineCount * header.lineBytes));
        if (result != ResultSuccess) return result;
        for (WORD i = 0; i < header.lineCount; i++) {
            result = storeLine(c, buffer + i * header.lineBytes, header.lineBytes);
            if (result != ResultSuccess) return result;
            pumpPrescanMessage();
        }
        if (header.status & BlockEndFlag) {
            endOfPlane(c);
            continue;
        }
        result = answerTransfer(channel, cancelRequested());
        if (result != ResultSuccess) return result;
    }
    return ResultSuccess;
}

ResultCode receiveLines(DeviceChannel channel, SlotCursor& c, BYTE* buffer) {
    ResultCode result = startLineTransfer(channel);
    if (result != ResultSuccess) return result;
    const ScanGeometry& g = c.geometry;
    const BYTE endMask = (g.colour && !c.pageSequential) ? LineSequentialEndMask : PageEndMask;
    while (c.received < g.totalLines) {
        LineHeader header;
        result = readLineHeader(channel, &header);
        if (result != ResultSuccess) return result;
        if (header.byteCount > g.planeLineBytes) return ResultLinkFailure;
        result = readPayload(channel, buffer, header.byteCount);
        if (result != ResultSuccess) return result;
        result = storeLine(c, buffer, header.byteCount);
        if (result != ResultSuccess) return result;
        pumpPrescanMessage();
        if ((header.status & endMask) == endMask) {
            endOfPlane(c);
            continue;
        }
        result = answerTransfer(channel, cancelRequested());
        if (result != ResultSuccess) return result;
    }
    return ResultSuccess;
}

}  // namespace

ResultCode receivePrescan(HGLOBAL picture, const BYTE* params) {
    if (picture == 0) return ResultNoMemory;
    const ScanGeometry g = scanGeometryOf(params);
    const bool blocks = hasOptionUnits(modelProfile);
    const DWORD bufferBytes = (DWORD)(blocks ? PrescanLinesPerBlock : 1) * g.planeLineBytes;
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
    SlotCursor cursor = cursorFor(g, previewPixels(header.bytes()));
    return blocks ? receiveBlocks(channel.handle(), cursor, buffer.bytes())
                  : receiveLines(channel.handle(), cursor, buffer.bytes());
}
