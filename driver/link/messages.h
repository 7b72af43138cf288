/*
 * Messages for result codes: the texts live in the library's string table
 * (201-205); the caption is the owner window's title.  Only the preview path
 * shows them; the exported calls return their codes to the host instead.
 */
#ifndef DRIVER_LINK_MESSAGES_H
#define DRIVER_LINK_MESSAGES_H

#include "core/result_codes.h"
#include "platform/types.h"

enum MessageStringId {
    MessageScannerNotReady = 201,
    MessageDriverNotFound = 202,
    MessageFeederNotReady = 203,
    MessageTransparencyNotReady = 204,
    MessageNoPreviewMemory = 205
};

/* Shows one message box owned by owner and gives the focus back to it. */
// stringId is a full unsigned int: the last parameter before the variable
// ones must be a type that is passed unpromoted.
void showMessage(HWND owner, UINT style, unsigned stringId, ...);
/* Shows the message that belongs to a code, if any. */
void reportResult(HWND owner, ResultCode code);
/* The string id reportResult uses for a code; 0 for none. */
UINT messageForResult(ResultCode code);

#endif
