/*
 * The one place that writes pixels.  A drawing call first resolves its
 * context to a Surface (the window's origin on the screen and the visible
 * rectangles, cut to the framebuffer), then hands over logical rectangles,
 * rows or pixels; they are moved to screen space, clipped, and written with
 * their pixel operation.  Nothing visible means nothing drawn.
 */
#ifndef PLATFORM_GDI_RASTER_H
#define PLATFORM_GDI_RASTER_H

#include <cstdint>
#include <vector>

#include "../internal/window_surface.h"
#include "device_context.h"

namespace platform {
namespace gdi {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
};

enum class PixelOp : uint8_t { Copy, Xor };

struct Surface {
    int originX = 0, originY = 0;
    std::vector<ScreenRect> visible;   // screen space, inside the framebuffer
    int width = 0, height = 0;         // of the framebuffer
};

// False when nothing of the context's window shows (or the window is gone).
bool resolveSurface(const DeviceContext& context, Surface* surface);

// The colour a COLORREF means in this context (palette-index colours are
// looked up in the selected palette).
Rgb resolveColour(const DeviceContext& context, COLORREF colour);
inline COLORREF colourRef(Rgb c) { return RGB(c.red, c.green, c.blue); }

// Logical coordinates, right and bottom exclusive; empty rectangles draw nothing.
void fillRect(const Surface& surface, int left, int top, int right, int bottom, PixelOp op, Rgb colour);
void copyRow(const Surface& surface, int x, int y, const Rgb* row, int count);
void setPixel(const Surface& surface, int x, int y, Rgb colour);
bool getPixel(const Surface& surface, int x, int y, Rgb* colour);

// Runs draw(context, surface) when dc is a live context and something of its
// window shows.  False only for a bad context: drawing that is clipped away,
// or aimed at a window destroyed since, succeeds without touching a pixel.
template <typename Draw>
BOOL drawOn(HDC dc, Draw draw) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return FALSE;
    Surface surface;
    if (resolveSurface(*context, &surface)) draw(*context, surface);
    return TRUE;
}

}   // namespace gdi
}   // namespace platform

#endif
