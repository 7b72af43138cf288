/*
 * Maps result codes to string ids and shows the string in a message box titled like its owner.
 * Both static buffers are shared by all calls, so each message overwrites the one before.
 */
#include "messages.h"

#include <stdarg.h>

#include "core/library_state.h"
#include "platform.h"

namespace {

enum { MessageBufferSize = 128 };

char formatBuffer[MessageBufferSize];
char textBuffer[MessageBufferSize];

}   // namespace

void showMessage(HWND owner, UINT style, unsigned stringId, ...) {
    // A failed load must empty the buffer, which otherwise still holds the previous call's
    // caption.
    if (LoadString(library.instance, static_cast<UINT>(stringId), formatBuffer, MessageBufferSize) == 0)
        formatBuffer[0] = '\0';
    va_list args;
    va_start(args, stringId);
    wvsnprintf(textBuffer, MessageBufferSize, formatBuffer, args);
    va_end(args);
    // The format buffer is free again: it takes the caption.
    if (GetWindowText(owner, formatBuffer, MessageBufferSize) == 0) formatBuffer[0] = '\0';
    // The text was formatted before the caption overwrote the format, so the two steps cannot be
    // swapped.
    MessageBox(owner, textBuffer, formatBuffer, style);
    SetFocus(owner);
}

UINT messageForResult(ResultCode code) {
    switch (code) {
    case ResultScannerRefused:
    case ResultLinkFailure: return MessageScannerNotReady;
    case ResultNoDevice:
    case ResultNoRawMode: return MessageDriverNotFound;
    case ResultFeederNotReady: return MessageFeederNotReady;
    case ResultTransparencyNotReady: return MessageTransparencyNotReady;
    case ResultNoMemory: return MessageNoPreviewMemory;
    // Success and a cancel by the user end here too, so reportResult stays silent for them.
    default: return 0;
    }
}

void reportResult(HWND owner, ResultCode code) {
    UINT id = messageForResult(code);
    if (id != 0) showMessage(owner, MB_OK | MB_ICONEXCLAMATION, id);
}
