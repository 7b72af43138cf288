/*
 * Device contexts: the drawing state of one window's client area or whole
 * window (hwnd 0: the whole screen).  A context holds no pixels; every drawing
 * call asks the window system where its window is and what of it shows.
 */
#ifndef PLATFORM_GDI_DEVICE_CONTEXT_H
#define PLATFORM_GDI_DEVICE_CONTEXT_H

#include "platform/gdi.h"

namespace platform {
namespace gdi {

struct DeviceContext {
    HWND hwnd = 0;
    bool clientArea = true;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HGDIOBJ font = 0;
    HPALETTE palette = 0;
    int16_t backgroundMode = OPAQUE;
    COLORREF backgroundColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    int16_t positionX = 0, positionY = 0;   // the current position of MoveTo/LineTo
    // IntersectClipRect's rectangle in logical coordinates (BeginPaint sets it
    // to the update rectangle); without it the whole area may be drawn on.
    bool clipped = false;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

DeviceContext* findDeviceContext(HDC dc);
unsigned liveDeviceContexts();

}   // namespace gdi
}   // namespace platform

#endif
