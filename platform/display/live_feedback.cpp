/*
 * What the live window gives back besides pixels: the window system's
 * cursor as the window's X pointer (made again only when its serial moves,
 * enlarged by the scale), and the display's bell for each audible beep made
 * since the last look.  The platform's monochrome cursors are an AND and an
 * XOR mask; an X cursor is a mask (shown or not) and a source (foreground or
 * background colour), so the screen-inverting pixels, which X cannot show,
 * are drawn black, as they look on the light faces of the dialogs.
 */
#include <vector>

#include "screen_feedback.h"
// After the platform's header: X names a constant of its size queries CursorShape.
#include "live_screen.h"
#undef CursorShape

namespace platform {
namespace live {
namespace {

bool maskBit(const std::vector<uint8_t>& mask, int width, int x, int y) {
    size_t rowBytes = static_cast<size_t>((width + 15) / 16) * 2;
    size_t at = y * rowBytes + x / 8;
    return at < mask.size() && (mask[at] & (0x80 >> (x % 8)));
}

// A depth-1 pixmap from bits in the X bitmap order (least significant bit leftmost, rows padded to bytes).
Pixmap bitmapOf(LiveScreen& screen, const std::vector<char>& bits, int width, int height) {
    return XCreateBitmapFromData(screen.display, screen.window, bits.data(), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height));
}

Cursor makeCursor(LiveScreen& screen, const display::CursorShape& shape) {
    const int s = screen.scale, width = shape.width * s, height = shape.height * s;
    if (width <= 0 || height <= 0) return 0;
    size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    std::vector<char> source(rowBytes * height, 0), mask(rowBytes * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool keep = maskBit(shape.andMask, shape.width, x / s, y / s);
            bool flip = maskBit(shape.xorMask, shape.width, x / s, y / s);
            char bit = static_cast<char>(1 << (x % 8));
            size_t at = y * rowBytes + x / 8;
            if (!keep || flip) mask[at] |= bit;     // every pixel but the transparent ones shows
            if (flip && !keep) source[at] |= bit;   // white; black and inverted stay background
        }
    }
    Pixmap sourceMap = bitmapOf(screen, source, width, height), maskMap = bitmapOf(screen, mask, width, height);
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    Cursor cursor = XCreatePixmapCursor(screen.display, sourceMap, maskMap, &white, &black,
                                        static_cast<unsigned>(shape.hotX * s), static_cast<unsigned>(shape.hotY * s));
    XFreePixmap(screen.display, sourceMap);
    XFreePixmap(screen.display, maskMap);
    return cursor;
}

void showCursor(LiveScreen& screen) {
    unsigned serial = display::cursorSerial();
    if (serial == screen.cursorSerialShown) return;
    screen.cursorSerialShown = serial;
    Cursor made = makeCursor(screen, display::currentCursorShape());
    if (!made) return;
    XDefineCursor(screen.display, screen.window, made);
    if (screen.cursor) XFreeCursor(screen.display, screen.cursor);
    screen.cursor = made;
}

void ringBells(LiveScreen& screen) {
    unsigned bells = display::audibleBellCount();
    if (!screen.bellsCounted) {
        // Beeps from before the window opened were not the window's to ring.
        screen.bellsRung = bells;
        screen.bellsCounted = true;
    }
    for (; screen.bellsRung != bells; ++screen.bellsRung) XBell(screen.display, 0);
}

}   // namespace

void updateFeedback(LiveScreen& screen) {
    showCursor(screen);
    ringBells(screen);
}

void releaseFeedback(LiveScreen& screen) {
    if (!screen.cursor) return;
    XUndefineCursor(screen.display, screen.window);
    XFreeCursor(screen.display, screen.cursor);
    screen.cursor = 0;
}

}   // namespace live
}   // namespace platform
