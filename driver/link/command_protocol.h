/*
 * The scanner's command framing and the command sequences outside the
 * image transfer: status query, option-unit control, eject and the
 * settings download.  Each sequence opens its own channel and closes it on
 * every path.
 */
#ifndef DRIVER_LINK_COMMAND_PROTOCOL_H
#define DRIVER_LINK_COMMAND_PROTOCOL_H

#include "device_channel.h"

enum ControlByte : BYTE {
    ControlEsc = 0x1B,
    ControlAck = 0x06,
    ControlStx = 0x02,
    ControlEject = 0x0C,
    ControlCancel = 0x18
};

/* Status buffer: the data part of the reply to ESC f. */
enum { StatusBufferSize = 34, StatusFeederState = 1, StatusTransparencyState = 6 };
enum UnitStateBits : BYTE { UnitInstalled = 0x80, UnitReady = 0x40, UnitError = 0x20 };

struct LinkBuffers {
    BYTE command[12];
    BYTE reply[6];
    BYTE status[StatusBufferSize];
};
extern LinkBuffers linkBuffers;

/* Framing helpers of every exchange. */
bool sendExact(DeviceChannel channel, const BYTE* bytes, WORD count);
ResultCode expectAck(DeviceChannel channel);
/* ESC letter, its acknowledge, the parameter bytes, their acknowledge. */
ResultCode sendCommand(DeviceChannel channel, BYTE letter, const BYTE* params, WORD count);

ResultCode readStatus(BYTE* status);
ResultCode setOptionUnit(bool on);
ResultCode ejectPaper();
ResultCode downloadSettings(const BYTE* params);

static inline bool unitUsable(BYTE state) { return (state & UnitReady) != 0 && (state & UnitError) == 0; }

#endif
