/*
 * Runs the scanner's side of an image transfer as short exchanges on an already open channel,
 * keeping no state between calls. A start call sends the scan command; the caller then reads a
 * header, the payload it announces and, unless the page or plane ended, sends an answer. The
 * header is the only source of the payload's size, so these steps cannot change places.
 */
#include "image_transfer.h"

#include "command_protocol.h"
#include "core/byte_access.h"

namespace {

const BYTE StartBlockSize[2] = {ControlEsc, 'd'};
const BYTE StartScan[2] = {ControlEsc, 'G'};

}   // namespace

ResultCode startBlockTransfer(DeviceChannel channel, BYTE linesPerBlock) {
    if (!sendExact(channel, StartBlockSize, sizeof StartBlockSize)) return ResultLinkFailure;
    ResultCode result = expectAck(channel);
    if (result != ResultSuccess) return result;
    if (!sendExact(channel, &linesPerBlock, 1)) return ResultLinkFailure;
    result = expectAck(channel);
    if (result != ResultSuccess) return result;
    // ESC G is not acknowledged, so the next bytes on the channel are already the first block's
    // header.
    return startLineTransfer(channel);
}

ResultCode startLineTransfer(DeviceChannel channel) {
    return sendExact(channel, StartScan, sizeof StartScan) ? ResultSuccess : ResultLinkFailure;
}

ResultCode readBlockHeader(DeviceChannel channel, BlockHeader* header) {
    BYTE bytes[BlockHeaderSize];
    if (readDevice(channel, bytes, BlockHeaderSize) != BlockHeaderSize) return ResultLinkFailure;
    header->lead = bytes[0];
    header->status = bytes[1];
    header->lineBytes = getWord(bytes, 2);
    header->lineCount = getWord(bytes, 4);
    // The fields are stored before this test, so the caller finds them filled in on a refusal too.
    // A bad lead byte wins over a zero length.
    if (header->lead != ControlStx) return ResultScannerRefused;
    if (header->lineBytes == 0) return ResultLinkFailure;
    return ResultSuccess;
}

ResultCode readLineHeader(DeviceChannel channel, LineHeader* header) {
    BYTE bytes[LineHeaderSize];
    if (readDevice(channel, bytes, LineHeaderSize) != LineHeaderSize) return ResultLinkFailure;
    header->lead = bytes[0];
    header->status = bytes[1];
    header->byteCount = getWord(bytes, 2);
    if (header->lead != ControlStx) return ResultScannerRefused;
    // A failed read also reports 0 bytes, so with a count of 0 readPayload would take a failure
    // for success.
    if (header->byteCount == 0) return ResultLinkFailure;
    return ResultSuccess;
}

ResultCode readPayload(DeviceChannel channel, BYTE* buffer, WORD count) {
    return readDevice(channel, buffer, count) == count ? ResultSuccess : ResultLinkFailure;
}

ResultCode answerTransfer(DeviceChannel channel, bool cancel) {
    BYTE answer = cancel ? ControlCancel : ControlAck;
    if (!sendExact(channel, &answer, 1)) return ResultLinkFailure;
    // After ACK the next bytes belong to the following header, so no reply may be read here.
    if (!cancel) return ResultSuccess;
    BYTE reply = 0;
    if (readDevice(channel, &reply, 1) != 1) return ResultLinkFailure;
    // Even a cancel that went well gives a non-zero code, which ends the caller's loop.
    return reply == ControlAck ? ResultCancelled : ResultScannerRefused;
}
