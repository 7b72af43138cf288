/*
 * The meeting point of the window system and the drawing layer.
 *
 * The window system owns windows, their places on the screen and what of
 * them is visible; the drawing layer owns the screen's framebuffer, device
 * contexts and drawing.  A device context asks the window system for its
 * window's draw area at every drawing call, so a context whose window has
 * been destroyed draws nothing until it is released.
 */
#ifndef PLATFORM_INTERNAL_WINDOW_SURFACE_H
#define PLATFORM_INTERNAL_WINDOW_SURFACE_H

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

// Screen pixels; right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowDrawArea {
    int originX = 0, originY = 0;      // screen position of the area's (0, 0)
    std::vector<ScreenRect> visible;   // the parts of the area that show on the screen
};

// ---- implemented by the window system (platform/user) ----

// The client area (clientArea true) or the whole window of hwnd, clipped to
// its ancestors and to the top-level windows above it.  False when the window
// does not exist or is not shown.
bool windowDrawArea(HWND hwnd, bool clientArea, WindowDrawArea* area);
// The screen's size in pixels (the headless screen: 800 x 600 unless a test or host sets it).
int screenWidth();
int screenHeight();

// ---- implemented by the drawing layer (platform/gdi, platform/display) ----

// A device context on the client area or the whole window; 0 when none can be had.
HDC createWindowDC(HWND hwnd, bool clientArea);
bool releaseWindowDC(HDC dc);
// The screen's framebuffer: width x height pixels, 3 bytes each (red, green, blue), rows top-down.
uint8_t* framebufferPixels();
void resizeFramebuffer(int width, int height);

}   // namespace platform

#endif
