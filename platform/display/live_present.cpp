/*
 * Copying the framebuffer to the live window.  The drawing layer marks what
 * it writes as damage; only those rectangles are converted to the window's
 * pixel format (each screen pixel as scale x scale window pixels) and sent,
 * and an exposed part of the window is sent again from the converted image.
 * Nothing is compared: a screen nobody draws on costs nothing.  While a loop
 * polls without waiting, copies are at least PresentInterval apart, so a
 * program that redraws in a tight loop does not flood the X server.
 */
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>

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

bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The image's pixels can be written as 32-bit words in the host's order.
bool directWords(const XImage& image) {
    return image.bits_per_pixel == 32 && (image.byte_order == LSBFirst) == hostIsLittleEndian();
}

// Converts a rectangle of the framebuffer (screen pixels) into the image at the scale.
void convert(LiveScreen& screen, const ScreenRect& r) {
    Channel red = channelOf(screen.image->red_mask), green = channelOf(screen.image->green_mask),
            blue = channelOf(screen.image->blue_mask);
    const int s = screen.scale;
    uint8_t* pixels = framebufferPixels();
    bool words = directWords(*screen.image);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = framebufferPixelAt(pixels, screen.width, r.left, y);
        char* firstRow = screen.image->data + static_cast<long>(y * s) * screen.image->bytes_per_line;
        if (words) {
            auto* out = reinterpret_cast<uint32_t*>(firstRow) + r.left * s;
            for (int x = r.left; x < r.right; ++x, p += 3) {
                auto value = static_cast<uint32_t>(place(p[0], red) | place(p[1], green) | place(p[2], blue));
                for (int i = 0; i < s; ++i) *out++ = value;
            }
        } else {
            for (int x = r.left; x < r.right; ++x, p += 3) {
                unsigned long value = place(p[0], red) | place(p[1], green) | place(p[2], blue);
                for (int i = 0; i < s; ++i) XPutPixel(screen.image, x * s + i, y * s, value);
            }
        }
        // The further rows of a scaled pixel are copies of the first.
        size_t rowBytes = static_cast<size_t>(screen.image->bytes_per_line);
        size_t from = words ? static_cast<size_t>(r.left * s) * 4 : 0;
        size_t length = words ? static_cast<size_t>((r.right - r.left) * s) * 4 : rowBytes;
        for (int i = 1; i < s; ++i) std::memcpy(firstRow + i * rowBytes + from, firstRow + from, length);
    }
}

void send(LiveScreen& screen, const ScreenRect& r) {
    const int s = screen.scale;
    XPutImage(screen.display, screen.window, screen.gc, screen.image, r.left * s, r.top * s, r.left * s, r.top * s,
              static_cast<unsigned>((r.right - r.left) * s), static_cast<unsigned>((r.bottom - r.top) * s));
}

ScreenRect cutToScreen(const LiveScreen& screen, const ScreenRect& r) {
    return ScreenRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, screen.width),
                      std::min(r.bottom, screen.height)};
}

bool isEmpty(const ScreenRect& r) { return r.left >= r.right || r.top >= r.bottom; }

void setSizeHints(LiveScreen& screen) {
    // The window shows the screen at one size: a window manager should not offer to change it.
    XSizeHints* size = XAllocSizeHints();
    size->flags = PMinSize | PMaxSize;
    size->min_width = size->max_width = screen.width * screen.scale;
    size->min_height = size->max_height = screen.height * screen.scale;
    XSetWMNormalHints(screen.display, screen.window, size);
    XFree(size);
}

}   // namespace

bool prepareImage(LiveScreen& screen) {
    int width = framebufferWidth(), height = framebufferHeight();
    if (screen.image && width == screen.width && height == screen.height) return true;
    releaseImage(screen);
    const int s = screen.scale;
    screen.image = XCreateImage(screen.display, screen.visual, static_cast<unsigned>(screen.depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(width * s), static_cast<unsigned>(height * s), 32, 0);
    if (!screen.image) return false;
    screen.imagePixels.assign(static_cast<size_t>(screen.image->bytes_per_line) * height * s, 0);
    screen.image->data = screen.imagePixels.data();
    bool resized = screen.width != 0 && (width != screen.width || height != screen.height);
    screen.width = width;
    screen.height = height;
    setSizeHints(screen);
    if (resized)
        XResizeWindow(screen.display, screen.window, static_cast<unsigned>(width * s),
                      static_cast<unsigned>(height * s));
    // Nothing of the new image is known to be shown: the whole screen is damage.
    markFramebufferDamage(0, 0, width, height);
    return true;
}

std::chrono::milliseconds untilNextPresent(const LiveScreen& screen) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - screen.lastPresent);
    return elapsed >= PresentInterval ? std::chrono::milliseconds{0} : PresentInterval - elapsed;
}

void present(LiveScreen& screen, bool now) {
    if (!now && untilNextPresent(screen).count() > 0) return;
    if (!prepareImage(screen)) return;
    std::vector<ScreenRect> damage;
    bool drawn = takeFramebufferDamage(damage);
    if (!drawn && screen.exposed.empty()) return;
    for (const ScreenRect& r : damage) {
        ScreenRect cut = cutToScreen(screen, r);
        if (isEmpty(cut)) continue;
        convert(screen, cut);
        send(screen, cut);
    }
    for (const ScreenRect& r : screen.exposed) {
        ScreenRect cut = cutToScreen(screen, r);
        if (!isEmpty(cut)) send(screen, cut);
    }
    screen.exposed.clear();
    XFlush(screen.display);
    screen.lastPresent = Clock::now();
}

void exposeWindowArea(LiveScreen& screen, int x, int y, int width, int height) {
    const int s = screen.scale;
    // Outward to whole screen pixels.
    screen.exposed.push_back(ScreenRect{x / s, y / s, (x + width + s - 1) / s, (y + height + s - 1) / s});
}

void releaseImage(LiveScreen& screen) {
    if (!screen.image) return;
    screen.image->data = nullptr;   // the pixels are imagePixels, not Xlib's to free
    XDestroyImage(screen.image);
    screen.image = nullptr;
}

}   // namespace live
}   // namespace platform
