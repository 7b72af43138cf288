/*
 * The transfer pump.  The order of one unit is fixed: header, room, lines,
 * the sink's processing, then the answer; the sink's hooks sit at those
 * points so that each receiver keeps its own rhythm of progress and writes
 * without a loop of its own.
 */
#include "transfer_pump.h"

#include "link/image_transfer.h"

namespace {

// A line header's status bits.  The end flag ends the page; in
// line-sequential colour the page's last line carries two more bits beside
// it, and a line with the end flag alone does not end the page.
enum LineStatusBits : BYTE { LineEndFlag = BlockEndFlag, LineColourEndHigh = 0x08, LineColourEndLow = 0x04 };
enum : BYTE {
    LineSequentialEndMask = LineEndFlag | LineColourEndHigh | LineColourEndLow,   // 0x2C
    PageEndMask = LineEndFlag,
};

ResultCode startTransfer(DeviceChannel channel, const TransferPlan& plan) {
    return plan.form == TransferForm::Blocks ? startBlockTransfer(channel, plan.linesPerBlock)
                                             : startLineTransfer(channel);
}

ResultCode readUnitHeader(DeviceChannel channel, const TransferPlan& plan, TransferUnit* unit) {
    if (plan.form == TransferForm::Blocks) {
        BlockHeader header;
        ResultCode result = readBlockHeader(channel, &header);
        if (result != ResultSuccess) return result;
        *unit = {header.lineBytes, header.lineCount, (header.status & BlockEndFlag) != 0};
        return ResultSuccess;
    }
    LineHeader header;
    ResultCode result = readLineHeader(channel, &header);
    if (result != ResultSuccess) return result;
    *unit = {header.byteCount, 1, (header.status & plan.lineEndMask) == plan.lineEndMask};
    return ResultSuccess;
}

// A unit's lines in one read; the block's product is taken in 16 bits, as
// the scanner counts it.
WORD unitBytes(const TransferUnit& unit) { return static_cast<WORD>(unit.lineCount * unit.lineBytes); }

}   // namespace

BYTE lineEndMaskFor(bool lineSequentialColour) { return lineSequentialColour ? LineSequentialEndMask : PageEndMask; }

ResultCode pumpTransfer(DeviceChannel channel, const TransferPlan& plan, DWORD totalLines, TransferSink& sink,
                        const ProgressPanel& panel) {
    ResultCode result = startTransfer(channel, plan);
    if (result != ResultSuccess) return result;
    while (sink.linesTaken(sink.context) < totalLines) {
        TransferUnit unit;
        if ((result = readUnitHeader(channel, plan, &unit)) != ResultSuccess) return result;
        BYTE* place = sink.placeFor(sink.context, unit);
        if (place == nullptr) return ResultLinkFailure;
        if ((result = readPayload(channel, place, unitBytes(unit))) != ResultSuccess) return result;
        if ((result = sink.take(sink.context, unit)) != ResultSuccess) return result;
        if (unit.endsPlane) {
            if ((result = sink.planeEnded(sink.context)) != ResultSuccess) return result;
            continue;
        }
        if ((result = answerTransfer(channel, cancelRequested(panel))) != ResultSuccess) return result;
        if ((result = sink.answered(sink.context)) != ResultSuccess) return result;
    }
    return ResultSuccess;
}
