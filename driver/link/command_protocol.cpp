/*
 * Command framing: a command is ESC and a letter, acknowledged by one byte;
 * its parameter bytes follow and are acknowledged again.  Nothing is
 * retried: the first failure ends a sequence with its code.
 */
#include "command_protocol.h"

#include <string.h>

#include "core/scan_params.h"
#include "models/model_profile.h"

// One set of buffers serves every exchange here, so a new command overwrites the last command and
// reply.
LinkBuffers linkBuffers;

namespace {

// STX, a byte that is not examined, then the data length, low byte first.
enum { StatusHeaderSize = 4 };

// Reads a status reply's data into the status buffer; a reply announcing
// more than the buffer holds is read in full and the excess discarded.
ResultCode readStatusData(DeviceChannel channel, BYTE* status, WORD announced) {
    if (announced == 0) return ResultSuccess;
    // A reply announcing 100 bytes keeps 34 and discards 66, in reads of 64 and 2; one announcing
    // 10 leaves the last 24 bytes of status as they were.
    WORD kept = announced < StatusBufferSize ? announced : (WORD)StatusBufferSize;
    if (readDevice(channel, status, kept) != kept) return ResultLinkFailure;
    BYTE discard[64];
    for (WORD left = announced - kept; left > 0;) {
        WORD chunk = left < sizeof discard ? left : (WORD)sizeof discard;
        if (readDevice(channel, discard, chunk) != chunk) return ResultLinkFailure;
        left -= chunk;
    }
    return ResultSuccess;
}

}   // namespace

bool sendExact(DeviceChannel channel, const BYTE* bytes, WORD count) {
    return writeDevice(channel, bytes, count) == count;
}

// No byte at all is a link failure, while any byte other than ACK is a refusal.
ResultCode expectAck(DeviceChannel channel) {
    if (readDevice(channel, linkBuffers.reply, 1) != 1) return ResultLinkFailure;
    return linkBuffers.reply[0] == ControlAck ? ResultSuccess : ResultScannerRefused;
}

// The parameters wait for the first acknowledge and then reuse the command buffer, so count may be
// at most 12 and params must not point into that buffer. The longest entry in downloadSettings has
// 8.
ResultCode sendCommand(DeviceChannel channel, BYTE letter, const BYTE* params, WORD count) {
    linkBuffers.command[0] = ControlEsc;
    linkBuffers.command[1] = letter;
    if (!sendExact(channel, linkBuffers.command, 2)) return ResultLinkFailure;
    ResultCode result = expectAck(channel);
    if (result != ResultSuccess) return result;
    memcpy(linkBuffers.command, params, count);
    if (!sendExact(channel, linkBuffers.command, count)) return ResultLinkFailure;
    return expectAck(channel);
}

// status must have room for StatusBufferSize bytes, whatever length the scanner announces.
ResultCode readStatus(BYTE* status) {
    OpenChannel channel;
    ResultCode result = channel.open();
    if (result != ResultSuccess) return result;
    linkBuffers.command[0] = ControlEsc;
    linkBuffers.command[1] = 'f';
    // An incomplete ESC f counts as a refusal, not as a link failure.
    if (!sendExact(channel.handle(), linkBuffers.command, 2)) return ResultScannerRefused;
    if (readDevice(channel.handle(), linkBuffers.reply, StatusHeaderSize) != StatusHeaderSize) return ResultLinkFailure;
    if (linkBuffers.reply[0] != ControlStx) return ResultScannerRefused;
    WORD announced = (WORD)(linkBuffers.reply[2] | (linkBuffers.reply[3] << 8));
    return readStatusData(channel.handle(), status, announced);
}

ResultCode setOptionUnit(bool on) {
    OpenChannel channel;
    ResultCode result = channel.open();
    if (result != ResultSuccess) return result;
    const BYTE value = on ? 0x01 : 0x00;
    return sendCommand(channel.handle(), 'e', &value, 1);
}

// Eject is a bare control byte without ESC or parameters, so one acknowledge ends it.
ResultCode ejectPaper() {
    OpenChannel channel;
    ResultCode result = channel.open();
    if (result != ResultSuccess) return result;
    linkBuffers.command[0] = ControlEject;
    if (!sendExact(channel.handle(), linkBuffers.command, 1)) return ResultLinkFailure;
    return expectAck(channel.handle());
}

// Expects a block that has passed paramsAcceptable. A failure part way returns at once and does
// not take back the settings already acknowledged.
ResultCode downloadSettings(const BYTE* p) {
    OpenChannel channel;
    ResultCode result = channel.open();
    if (result != ResultSuccess) return result;

    const WORD dataType = getWord(p, DataTypeOffset);
    // Colour sequence and dropout share one command: type 0x0108 sends the sequence, 0x0004 the
    // dropout code.
    const BYTE colourMode = isColourType(dataType) ? getByte(p, ColourSequenceOffset) : getByte(p, DropoutOffset);
    const BYTE componentBits = (BYTE)componentBitsOf(dataType);
    // One byte per axis is enough, as accepted zooms end at 200.
    const BYTE zoom[2] = {(BYTE)(getWord(p, ZoomXOffset) & 0xFF), (BYTE)(getWord(p, ZoomYOffset) & 0xFF)};
    struct Setting {
        BYTE letter;
        const BYTE* bytes;
        WORD count;
    };
    // Entries of several bytes rely on neighbouring fields of the block: R takes both resolutions
    // from 0x04 to 0x07, A the four area words from 0x0d to 0x14.
    const Setting settings[] = {
        {'C', &colourMode, 1},
        {'D', &componentBits, 1},
        {'R', p + ResolutionXOffset, 4},
        {'H', zoom, 2},
        {'A', p + AreaLeftOffset, 8},
        {'B', p + HalftoneOffset, 1},
        {'L', p + BrightnessOffset, 1},
        {'Z', p + GammaOffset, 1},
        {'M', p + ColourCorrectionOffset, 1},
        {'Q', p + SharpnessOffset, 1},   // option-unit generation only
        {'g', p + ScanModeOffset, 1},    // option-unit generation only
    };
    // The shorter count cuts off the last two entries, so Q and g must stay at the end.
    const unsigned count = hasOptionUnits(modelProfile) ? 11 : 9;
    for (unsigned i = 0; i < count; ++i) {
        result = sendCommand(channel.handle(), settings[i].letter, settings[i].bytes, settings[i].count);
        if (result != ResultSuccess) return result;
    }
    return ResultSuccess;
}
