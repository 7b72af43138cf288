/*
 * The raw strategy: page-sequential colour and 256 colours keep the
 * scanner's lines as they arrive, in the raw area behind the image area;
 * the colour passes turn them into rows later.  Lines are collected in one
 * local buffer and written many at a time.
 */
#include "core/scan_params.h"
#include "local_buffers.h"
#include "models/model_profile.h"
#include "progress_panel.h"
#include "reception_internal.h"

namespace {

// The block size is handed to startBlockTransfer as a BYTE, so 255 is the largest that fits.
constexpr WORD MaximumLinesPerBlock = 255;

// The three counts obey linesPerBlock <= linesPerBuffer <= capacityLines; linesPerBlock stays 0
// for the earlier generation, which sends single lines.
struct RawBuffer {
    LocalBuffer block;
    DWORD capacityLines = 0;    // what the block physically holds
    DWORD linesPerBuffer = 0;   // when a flush is due
    WORD linesPerBlock = 0;
};

// Pending lines lie at the front of the block, and written counts those already flushed, so
// written + pending is the number received during a transfer.
struct RawWriter {
    ReceptionPage& page;
    RawBuffer& buffer;
    DWORD pending = 0;
    DWORD written = 0;

    BYTE* nextLine() const { return buffer.block.bytes() + pending * page.geometry.planeLineBytes; }

    ResultCode flush() {
        if (pending == 0) return ResultSuccess;
        WORD lineBytes = page.geometry.planeLineBytes;
        ResultCode result = writeAt(page, page.rawStart + written * lineBytes, buffer.block.bytes(), pending * lineBytes);
        // The counts move on even when the write failed, so the same lines are not written again
        // by the tail step in receiveRawLines. With 100-byte lines, 510 written and 255 pending,
        // the write above goes 51000 bytes past rawStart.
        written += pending;
        pending = 0;
        return result;
    }
};

bool allocateRaw(ReceptionPage& page, RawBuffer& buffer) {
    const ScanGeometry& g = page.geometry;
    UINT size = 0;
    HLOCAL block = allocateLocalBuffer(g.planeLineBytes, &size);
    if (!buffer.block.adopt(block, size) || !buffer.block.lock()) return false;
    buffer.capacityLines = size / g.planeLineBytes;
    DWORD lines = buffer.capacityLines;
    if (page.earlierGeneration) {
        DWORD pageLines = 3u * g.areaHeight;
        // The turn is a whole number of line triples, capped at the page: room for 500 lines gives
        // 498, or 300 if areaHeight is 100.
        lines = lines > pageLines ? pageLines : lines - lines % 3;
    } else if (lines > MaximumLinesPerBlock) {
        // Whole blocks fill the buffer: room for 600 lines gives a flush at 510, two blocks of
        // 255, with 90 lines spare for blocks that arrive short.
        lines -= lines % MaximumLinesPerBlock;
        buffer.linesPerBlock = MaximumLinesPerBlock;
    } else {
        if (g.colourSequence == LineSequential) lines -= lines % 3;
        buffer.linesPerBlock = static_cast<WORD>(lines);
    }
    buffer.linesPerBuffer = lines;
    // Rounding down to triples can leave 0 lines, which counts as no memory.
    return lines > 0;
}

// A block must fit the room left behind the lines already pending, and the
// lines the page has left: anything else would overrun the buffer or the raw area.
bool blockFits(const ReceptionPage& page, const RawWriter& writer, const BlockHeader& header, DWORD received) {
    // The subtraction cannot wrap, because this test itself keeps received from passing
    // totalLines. With room for 600 lines and 300 pending, a block of 255 fits; with 400 pending
    // it is refused.
    return header.lineBytes == page.geometry.planeLineBytes && header.lineCount <= writer.buffer.linesPerBlock &&
           writer.pending + header.lineCount <= writer.buffer.capacityLines &&
           header.lineCount <= page.geometry.totalLines - received;
}

ResultCode blockLoop(ReceptionPage& page, RawWriter& writer, DWORD* received) {
    DeviceChannel channel = page.channel.handle();
    ResultCode result = startBlockTransfer(channel, static_cast<BYTE>(writer.buffer.linesPerBlock));
    if (result != ResultSuccess) return result;
    while (*received < page.geometry.totalLines) {
        BlockHeader header;
        if ((result = readBlockHeader(channel, &header)) != ResultSuccess) return result;
        // The check precedes the payload read, since the header's counts decide how many bytes
        // land in the buffer.
        if (!blockFits(page, writer, header, *received)) return ResultLinkFailure;
        if ((result = readPayload(channel, writer.nextLine(), static_cast<WORD>(header.lineCount * header.lineBytes))) != ResultSuccess)
            return result;
        *received += header.lineCount;
        writer.pending += header.lineCount;
        if (writer.pending >= writer.buffer.linesPerBuffer && (result = writer.flush()) != ResultSuccess) return result;
        reportLines(page, *received);
        // A block with the end flag gets no answer; if lines are still due, the loop goes straight
        // to the next header.
        if (header.status & BlockEndFlag) {
            if ((result = writer.flush()) != ResultSuccess) return result;
            continue;
        }
        // A cancel request goes out with the answer, so it is passed on only after a whole block
        // has been stored.
        if ((result = answerTransfer(channel, cancelRequested())) != ResultSuccess) return result;
    }
    return ResultSuccess;
}

// Earlier generation: turns of single lines, each turn written at once.
ResultCode lineLoop(ReceptionPage& page, RawWriter& writer, DWORD* received) {
    DeviceChannel channel = page.channel.handle();
    ResultCode result = startLineTransfer(channel);
    if (result != ResultSuccess) return result;
    const ScanGeometry& g = page.geometry;
    while (*received < g.totalLines) {
        LineHeader header;
        if ((result = readLineHeader(channel, &header)) != ResultSuccess) return result;
        if (header.byteCount != g.planeLineBytes) return ResultLinkFailure;
        // There is room for this line because the flush below empties the buffer as soon as
        // pending reaches linesPerBuffer.
        if ((result = readPayload(channel, writer.nextLine(), header.byteCount)) != ResultSuccess) return result;
        (*received)++;
        writer.pending++;
        bool pageEnded = endsPageLine(page, header.status);
        // The last line must force a flush, because receiveRawLines writes leftover lines for
        // block transfers only.
        if (pageEnded || writer.pending >= writer.buffer.linesPerBuffer || *received == g.totalLines) {
            if ((result = writer.flush()) != ResultSuccess) return result;
        }
        if (pageEnded) continue;
        // The answer follows the flush, so a failed write ends the loop before the scanner is told
        // to go on.
        if ((result = answerTransfer(channel, cancelRequested())) != ResultSuccess) return result;
        reportLines(page, *received);
    }
    return ResultSuccess;
}

}  // namespace

ResultCode receiveRawLines(LPCSTR path, const BYTE* params) {
    ReceptionPage page;
    page.geometry = scanGeometryOf(params);
    // Set before allocateRaw, which sizes the buffer by it.
    page.earlierGeneration = !hasOptionUnits(modelProfile);
    RawBuffer buffer;
    // The buffer is obtained before the file is opened, so a lack of memory leaves the file
    // untouched.
    if (!allocateRaw(page, buffer)) return ResultNoMemory;
    ResultCode result = openReception(page, path, page.geometry.imageBytes + page.geometry.rawAreaBytes);
    if (result != ResultSuccess) return result;
    RawWriter writer{page, buffer};
    DWORD received = 0;
    result = page.earlierGeneration ? lineLoop(page, writer, &received) : blockLoop(page, writer, &received);
    if (!page.earlierGeneration) {
        // Whatever ended the loop, lines still held go to the end of the raw area.
        if (writer.pending > 0) {
            WORD lineBytes = page.geometry.planeLineBytes;
            ResultCode tail = writeAt(page, page.rawStart + (page.geometry.totalLines - writer.pending) * lineBytes,
                                      buffer.block.bytes(), writer.pending * lineBytes);
            // A write error is reported only if the transfer succeeded; an earlier failure keeps
            // its own code.
            if (result == ResultSuccess) result = tail;
        }
        showPercent(100);
    } else if (result == ResultSuccess) {
        showPercent(100);
    }
    page.channel.close();
    buffer.block.release();
    page.file.close();
    return result;
}
