/*
 * Copying the framebuffer to the live window.  The framebuffer is compared
 * with the copy last shown, and only the rows between the first and last that
 * differ are converted to the window's pixel format and sent; an exposed
 * window gets everything again.  Copies are at least PresentInterval apart, so
 * a program that redraws in a tight loop does not flood the X server.
 */
#include <X11/Xutil.h>

#include <cstring>

#include "../internal/window_surface.h"
#include "framebuffer.h"
#include "live_screen.h"

namespace platform {
namespace live {
namespace {

// Where one colour channel sits in a TrueColor pixel.
struct Channel {
    int shift = 0;
    int bits = 0;
};

Channel channelOf(unsigned long mask) {
    Channel c;
    if (mask == 0) return c;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    return c;
}

unsigned long place(uint8_t value, Channel c) {
    unsigned long v = c.bits >= 8 ? static_cast<unsigned long>(value) << (c.bits - 8) : value >> (8 - c.bits);
    return v << c.shift;
}

void convertRows(LiveScreen& screen, const uint8_t* pixels, int firstRow, int endRow) {
    Channel red = channelOf(screen.image->red_mask), green = channelOf(screen.image->green_mask),
            blue = channelOf(screen.image->blue_mask);
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* p = framebufferPixelAt(const_cast<uint8_t*>(pixels), screen.width, 0, y);
        for (int x = 0; x < screen.width; ++x, p += 3)
            XPutPixel(screen.image, x, y, place(p[0], red) | place(p[1], green) | place(p[2], blue));
    }
}

// The rows [first, end) where the framebuffer differs from what the window shows.
bool changedRows(const LiveScreen& screen, const uint8_t* pixels, int* first, int* end) {
    size_t rowBytes = static_cast<size_t>(screen.width) * 3;
    int top = 0, bottom = screen.height;
    while (top < bottom && std::memcmp(pixels + top * rowBytes, screen.shown.data() + top * rowBytes, rowBytes) == 0)
        ++top;
    if (top == bottom) return false;
    while (std::memcmp(pixels + (bottom - 1) * rowBytes, screen.shown.data() + (bottom - 1) * rowBytes, rowBytes) == 0)
        --bottom;
    *first = top;
    *end = bottom;
    return true;
}

}  // namespace

bool prepareImage(LiveScreen& screen) {
    int width = framebufferWidth(), height = framebufferHeight();
    if (screen.image && width == screen.width && height == screen.height) return true;
    releaseImage(screen);
    screen.image = XCreateImage(screen.display, screen.visual, static_cast<unsigned>(screen.depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!screen.image) return false;
    screen.imagePixels.assign(static_cast<size_t>(screen.image->bytes_per_line) * height, 0);
    screen.image->data = screen.imagePixels.data();
    if (screen.width != 0 && (width != screen.width || height != screen.height))
        XResizeWindow(screen.display, screen.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    screen.width = width;
    screen.height = height;
    // Nothing is known to be shown yet: the first copy sends every row.
    screen.shown.clear();
    screen.exposed = true;
    return true;
}

std::chrono::milliseconds untilNextPresent(const LiveScreen& screen) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - screen.lastPresent);
    return elapsed >= PresentInterval ? std::chrono::milliseconds{0} : PresentInterval - elapsed;
}

void presentIfDue(LiveScreen& screen) {
    if (untilNextPresent(screen).count() > 0 || !prepareImage(screen)) return;
    const uint8_t* pixels = framebufferPixels();
    size_t bytes = static_cast<size_t>(screen.width) * screen.height * 3;
    int first = 0, end = screen.height;
    bool whole = screen.exposed || screen.shown.size() != bytes;
    if (!whole && !changedRows(screen, pixels, &first, &end)) return;
    convertRows(screen, pixels, first, end);
    XPutImage(screen.display, screen.window, screen.gc, screen.image, 0, first, 0, first,
              static_cast<unsigned>(screen.width), static_cast<unsigned>(end - first));
    XFlush(screen.display);
    screen.shown.assign(pixels, pixels + bytes);
    screen.exposed = false;
    screen.lastPresent = Clock::now();
}

void releaseImage(LiveScreen& screen) {
    if (!screen.image) return;
    screen.image->data = nullptr;   // the pixels are imagePixels, not Xlib's to free
    XDestroyImage(screen.image);
    screen.image = nullptr;
}

}  // namespace live
}  // namespace platform
