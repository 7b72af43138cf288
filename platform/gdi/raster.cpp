/*
 * Clipping and pixel writes.  The visible rectangles are merged per row into
 * disjoint spans before writing, so that an exclusive-or operation touches
 * every pixel once even if the window system hands over overlapping pieces.
 */
#include "raster.h"

#include <algorithm>

#include "../display/framebuffer.h"
#include "gdi_objects.h"

namespace platform {
namespace gdi {
namespace {

// Cuts drawing requests down to the pixels that show and writes them into the framebuffer.
// resolveSurface fills a Surface with the origin, the framebuffer size and the visible rectangles,
// cut to the screen and the context's clip. fillRect and copyRow then add the origin to logical
// coordinates and ask visibleSpans, row by row, which columns they may write; getPixel tests its
// one point with isVisible. The cutting done in resolveSurface keeps the later pixel addresses in
// range, so a Surface must be resolved before it is drawn on. Spans are half-open: right is one
// past the last column.
struct Span {
    int left, right;
};

// Rectangles that don't meet give crossed or touching sides, not a normalised empty rectangle, so
// test the result with isEmpty before keeping it.
ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    return ScreenRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

bool isEmpty(const ScreenRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// The disjoint visible spans of screen row y within [left, right), in order.
std::vector<Span> visibleSpans(const Surface& surface, int y, int left, int right) {
    std::vector<Span> spans;
    for (const ScreenRect& r : surface.visible) {
        if (y < r.top || y >= r.bottom) continue;
        Span s{std::max(left, r.left), std::min(right, r.right)};
        if (s.left < s.right) spans.push_back(s);
    }
    // The merge below compares each span only with the last one merged, which is enough only when
    // they come in order of their left ends.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        // Touching spans join too: [0, 5) and [5, 9) become [0, 9). Taking the larger right end
        // keeps [0, 10) whole when [2, 4) follows it.
        if (!merged.empty() && s.left <= merged.back().right)
            merged.back().right = std::max(merged.back().right, s.right);
        else
            merged.push_back(s);
    }
    return merged;
}

// Does no clipping of its own: x and y are screen coordinates that must already lie inside the
// framebuffer.
uint8_t* pixelAt(const Surface& surface, int x, int y) {
    return framebufferPixelAt(framebufferPixels(), surface.width, x, y);
}

// Several visible pieces that together cover the screen still answer false; the caller then fills
// row by row, with the same pixels as result.
bool coversTheScreen(const Surface& surface, const ScreenRect& target) {
    const ScreenRect screen{0, 0, surface.width, surface.height};
    const auto same = [](const ScreenRect& a, const ScreenRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    return same(target, screen) && surface.visible.size() == 1 && same(surface.visible[0], screen);
}

bool isVisible(const Surface& surface, int x, int y) {
    for (const ScreenRect& r : surface.visible)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The context's own clip rectangle, moved to screen space, cuts every visible piece.
void applyContextClip(const DeviceContext& context, Surface* surface) {
    if (!context.clipped) return;
    ScreenRect clip{context.clipLeft + surface->originX, context.clipTop + surface->originY,
                    context.clipRight + surface->originX, context.clipBottom + surface->originY};
    std::vector<ScreenRect> kept;
    for (const ScreenRect& r : surface->visible) {
        ScreenRect cut = intersect(r, clip);
        if (!isEmpty(cut)) kept.push_back(cut);
    }
    surface->visible.swap(kept);
}

}   // namespace

bool resolveSurface(const DeviceContext& context, Surface* surface) {
    ScreenRect screen{0, 0, framebufferWidth(), framebufferHeight()};
    surface->width = screen.right;
    surface->height = screen.bottom;
    surface->visible.clear();
    if (context.hwnd == 0) {
        surface->originX = surface->originY = 0;
        surface->visible.push_back(screen);
        applyContextClip(context, surface);
        return !surface->visible.empty();
    }
    WindowDrawArea area;
    if (!windowDrawArea(context.hwnd, context.clientArea, &area)) return false;
    surface->originX = area.originX;
    surface->originY = area.originY;
    for (const ScreenRect& r : area.visible) {
        // A window may hang over the screen's edge; this cut upholds the rule that visible
        // rectangles lie inside the framebuffer.
        ScreenRect clipped = intersect(r, screen);
        if (!isEmpty(clipped)) surface->visible.push_back(clipped);
    }
    applyContextClip(context, surface);
    return !surface->visible.empty();
}

Rgb resolveColour(const DeviceContext& context, COLORREF colour) {
    constexpr COLORREF PaletteIndexFlag = 0x01000000;
    // Only a top byte of exactly 1 means a palette index: 0x01000003 asks for entry 3. An index
    // past the end, or no palette, gives black.
    if ((colour & 0xFF000000) == PaletteIndexFlag) {
        const GdiObject* palette = findObject(context.palette, ObjectKind::Palette);
        size_t index = colour & 0xFFFF;
        if (palette && index < palette->entries.size()) {
            const PALETTEENTRY& e = palette->entries[index];
            return Rgb{e.peRed, e.peGreen, e.peBlue};
        }
        return Rgb{};
    }
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

void fillRect(const Surface& surface, int left, int top, int right, int bottom, PixelOp op, Rgb colour) {
    ScreenRect target{left + surface.originX, top + surface.originY, right + surface.originX, bottom + surface.originY};
    target = intersect(target, ScreenRect{0, 0, surface.width, surface.height});
    // Only a copy can take this shortcut, since an exclusive-or result depends on what each pixel
    // held before.
    if (op == PixelOp::Copy && coversTheScreen(surface, target)) {
        fillWholeFramebuffer(colour.red, colour.green, colour.blue);
        return;
    }
    // Painting a one-colour screen its own colour changes nothing (the
    // desktop painted again where a window was hidden before it was drawn).
    if (op == PixelOp::Copy && framebufferAllOf(colour.red, colour.green, colour.blue)) return;
    // The damage is the whole target on the screen, which can be larger than what is written when
    // other windows cover part of it.
    markFramebufferDamage(target.left, target.top, target.right, target.bottom);
    for (int y = target.top; y < target.bottom; ++y) {
        for (const Span& span : visibleSpans(surface, y, target.left, target.right)) {
            uint8_t* p = pixelAt(surface, span.left, y);
            for (int x = span.left; x < span.right; ++x, p += 3) {
                if (op == PixelOp::Copy) {
                    p[0] = colour.red, p[1] = colour.green, p[2] = colour.blue;
                } else {
                    p[0] ^= colour.red, p[1] ^= colour.green, p[2] ^= colour.blue;
                }
            }
        }
    }
}

// The row holds count colours, the first for logical x. With x 10 and origin 100 it starts at
// screen column 110, so a span clipped to begin at 115 reads from row[5] and the picture doesn't
// shift.
void copyRow(const Surface& surface, int x, int y, const Rgb* row, int count) {
    int screenX = x + surface.originX, screenY = y + surface.originY;
    markFramebufferDamage(screenX, screenY, screenX + count, screenY + 1);
    for (const Span& span : visibleSpans(surface, screenY, screenX, screenX + count)) {
        uint8_t* p = pixelAt(surface, span.left, screenY);
        for (int sx = span.left; sx < span.right; ++sx, p += 3) {
            const Rgb& c = row[sx - screenX];
            p[0] = c.red, p[1] = c.green, p[2] = c.blue;
        }
    }
}

void setPixel(const Surface& surface, int x, int y, Rgb colour) {
    fillRect(surface, x, y, x + 1, y + 1, PixelOp::Copy, colour);
}

bool getPixel(const Surface& surface, int x, int y, Rgb* colour) {
    int sx = x + surface.originX, sy = y + surface.originY;
    // A covered pixel belongs to whatever lies on top, so it is not read, and the caller's colour
    // stays as it was.
    if (!isVisible(surface, sx, sy)) return false;
    const uint8_t* p = pixelAt(surface, sx, sy);
    *colour = Rgb{p[0], p[1], p[2]};
    return true;
}

}   // namespace gdi
}   // namespace platform
