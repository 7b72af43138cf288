/*
 * Storage of the screen's framebuffer.  A screen all of one colour (black
 * when new or resized, the desktop's once it is painted with no window on
 * it) is kept as that colour alone, and its pixels are made only when
 * something draws less than all of it or reads it: a process that starts
 * the window system but shows no window (kdscan -V, info) pays nothing for
 * a screen nobody sees.
 */
#include "framebuffer.h"

#include <algorithm>
#include <vector>

#include "../internal/window_surface.h"

namespace platform {
namespace {

constexpr int DefaultWidth = 800;
constexpr int DefaultHeight = 600;
// More rectangles than this cost more in copies than the pixels they spare.
constexpr size_t MaxDamageRects = 8;

struct Framebuffer {
    int width = DefaultWidth;
    int height = DefaultHeight;
    std::vector<uint8_t> pixels;   // empty while the screen is all `colour`
    uint8_t colour[3] = {0, 0, 0};
    std::vector<ScreenRect> damage;
};

Framebuffer& framebuffer() {
    static Framebuffer screen;
    return screen;
}

size_t bytesOf(const Framebuffer& screen) { return static_cast<size_t>(screen.width) * screen.height * 3; }

// The screen's colour in every pixel: one pixel, then the filled part
// copied onto the rest, doubling.
void makePixels(Framebuffer& screen) {
    const size_t bytes = bytesOf(screen);
    screen.pixels.resize(bytes);
    uint8_t* p = screen.pixels.data();
    std::copy(screen.colour, screen.colour + 3, p);
    for (size_t filled = 3; filled < bytes; filled *= 2) std::copy(p, p + std::min(filled, bytes - filled), p + filled);
}

long area(const ScreenRect& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

ScreenRect unite(const ScreenRect& a, const ScreenRect& b) {
    return ScreenRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

// Overlapping or edge to edge: one rectangle covers both with nothing extra worth sparing.
bool touches(const ScreenRect& a, const ScreenRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void addDamage(std::vector<ScreenRect>& damage, const ScreenRect& r) {
    for (ScreenRect& d : damage) {
        if (touches(d, r)) {
            d = unite(d, r);
            return;
        }
    }
    if (damage.size() < MaxDamageRects) {
        damage.push_back(r);
        return;
    }
    // Full: the new rectangle joins the one it grows least.
    size_t best = 0;
    long bestGrowth = -1;
    for (size_t i = 0; i < damage.size(); ++i) {
        long growth = area(unite(damage[i], r)) - area(damage[i]);
        if (bestGrowth < 0 || growth < bestGrowth) bestGrowth = growth, best = i;
    }
    damage[best] = unite(damage[best], r);
}

}   // namespace

int framebufferWidth() { return framebuffer().width; }
int framebufferHeight() { return framebuffer().height; }
uint8_t* framebufferPixels() {
    Framebuffer& screen = framebuffer();
    if (screen.pixels.empty()) makePixels(screen);
    return screen.pixels.data();
}

bool framebufferAllOf(uint8_t red, uint8_t green, uint8_t blue) {
    const Framebuffer& screen = framebuffer();
    return screen.pixels.empty() && screen.colour[0] == red && screen.colour[1] == green && screen.colour[2] == blue;
}

void fillWholeFramebuffer(uint8_t red, uint8_t green, uint8_t blue) {
    Framebuffer& screen = framebuffer();
    std::vector<uint8_t>().swap(screen.pixels);
    screen.colour[0] = red;
    screen.colour[1] = green;
    screen.colour[2] = blue;
    screen.damage.assign(1, ScreenRect{0, 0, screen.width, screen.height});
}

void resizeFramebuffer(int width, int height) {
    Framebuffer& screen = framebuffer();
    screen.width = width > 0 ? width : 1;
    screen.height = height > 0 ? height : 1;
    fillWholeFramebuffer(0, 0, 0);
}

void markFramebufferDamage(int left, int top, int right, int bottom) {
    Framebuffer& screen = framebuffer();
    ScreenRect r{std::max(left, 0), std::max(top, 0), std::min(right, screen.width), std::min(bottom, screen.height)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    addDamage(screen.damage, r);
}

bool takeFramebufferDamage(std::vector<ScreenRect>& rects) {
    Framebuffer& screen = framebuffer();
    rects.swap(screen.damage);
    screen.damage.clear();
    return !rects.empty();
}

}   // namespace platform
