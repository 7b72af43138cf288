/*
 * Draws a packed bitmap from global memory by locking it, finding its pixels behind the header and
 * colour table, and copying them, for depths other than 24 bits through a temporary palette.
 */
#include "image_paint.h"

#include "colour/dib_header.h"
#include "colour/dib_palette.h"
#include "core/byte_access.h"
#include "core/guards.h"
#include "link/messages.h"

void paintPreviewPicture(HDC dc, HGLOBAL picture) {
    GlobalLockGuard lock(picture);
    const BYTE* header = lock.bytes();
    if (header == NULL) {
        showMessage(GetFocus(), MB_OK | MB_ICONEXCLAMATION, MessageNoPreviewMemory);
        return;
    }
    const BYTE* bits = header + getDword(header, BiSizeOffset) + dibColourTableBytes(header);
    LONG width = (LONG)getDword(header, BiWidthOffset);
    LONG height = (LONG)getDword(header, BiHeightOffset);
    HPALETTE palette = 0, previous = 0;
    if (getWord(header, BiBitCountOffset) != 24) {
        palette = createPaletteFromDib(header);
        if (palette != 0) {
            previous = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        } else {
            // Without a palette the picture is still drawn once the message is closed.
            showMessage(GetFocus(), MB_OK | MB_ICONEXCLAMATION, MessageNoPreviewMemory);
        }
    }
    SetDIBitsToDevice(dc, 0, 0, (int16_t)width, (int16_t)height, 0, 0, 0, (UINT)height, bits,
                      reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    if (palette != 0) {
        // The earlier palette goes back first, because a palette still selected into a device
        // context must not be deleted.
        SelectPalette(dc, previous, FALSE);
        DeleteObject(palette);
    }
}
