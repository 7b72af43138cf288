/*
 * Lines, rectangles, ellipses, pattern operations and single pixels, with the
 * old platform's geometry: right and bottom edges exclusive, a line's end
 * point not drawn, pens of width 0 one pixel wide.
 */
#include <algorithm>
#include <cmath>

#include "gdi_objects.h"
#include "platform/user.h"
#include "raster.h"

using namespace platform::gdi;

namespace {

// Turns the public drawing calls into clipped fills. The shape calls go through drawOn, which
// finds the context, resolves its Surface and runs the drawing lambda only when something shows;
// the helpers work in logical coordinates and leave moving and clipping to fillRect and setPixel.
// Pens and brushes are looked up anew for each drawing, and a null result means that part is left
// out. The state changed here, apart from pixels, is the context's current position: MoveTo sets
// it, LineTo starts from it and moves it on, and Polyline ignores it.
struct Box {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Corners may come in any order: (30, 5, 10, 20) becomes (10, 5, 30, 20).
Box normalised(int left, int top, int right, int bottom) {
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// A handle that is no pen and a pen that is invisible both give null, so callers need one test to
// skip the outline.
const GdiObject* visiblePen(const DeviceContext& context) {
    const GdiObject* pen = findObject(context.pen, ObjectKind::Pen);
    return pen && !pen->invisible ? pen : nullptr;
}

const GdiObject* visibleBrush(HBRUSH handle) {
    const GdiObject* brush = findObject(handle, ObjectKind::Brush);
    return brush && !brush->invisible ? brush : nullptr;
}

void fill(const Surface& surface, const Box& box, PixelOp op, Rgb colour) {
    fillRect(surface, box.left, box.top, box.right, box.bottom, op, colour);
}

// A pen's dot: one pixel, or a square of the pen's width centred on the point.
void penDot(const Surface& surface, int x, int y, int width, Rgb colour) {
    // Widths 0 and 1 both give 0 and 0, a single pixel. Width 4 gives 1 and 2, so the dot covers x
    // - 1 to x + 2: even widths reach one pixel further right and down.
    int before = (width - 1) / 2, after = width / 2;
    fillRect(surface, x - before, y - before, x + after + 1, y + after + 1, PixelOp::Copy, colour);
}

// Bresenham from (x0, y0) towards (x1, y1); the end point itself is left out.
void drawLine(const DeviceContext& context, const Surface& surface, int x0, int y0, int x1, int y1) {
    const GdiObject* pen = visiblePen(context);
    if (!pen) return;
    Rgb colour = resolveColour(context, pen->colour);
    // dy is kept negative so that one error term serves both axes and lines of every slope.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    // When both ends coincide the loop never runs and nothing is drawn.
    while (x0 != x1 || y0 != y1) {
        penDot(surface, x0, y0, pen->width, colour);
        // Both tests must see the error from before either step, hence the copy. From (0, 0) to
        // (3, 1), dx is 3, dy is -1 and the error starts at 2: the doubled values 4, 2 and 6 place
        // dots at (0, 0), (1, 0) and (2, 1).
        int twice = 2 * error;
        if (twice >= dy) error += dy, x0 += stepX;
        if (twice <= dx) error += dx, y0 += stepY;
    }
}

// The pen's band around the edges of (left, top, right - 1, bottom - 1), and
// the inside left for the brush.
void drawRectangle(const DeviceContext& context, const Surface& surface, Box box) {
    const GdiObject* pen = visiblePen(context);
    const GdiObject* brush = visibleBrush(context.brush);
    if (!pen) {
        // Without an outline the brush covers the box less its right column and bottom row.
        if (brush)
            fill(surface, Box{box.left, box.top, box.right - 1, box.bottom - 1}, PixelOp::Copy,
                 resolveColour(context, brush->colour));
        return;
    }
    int before = (pen->width - 1) / 2, after = pen->width / 2;
    Box outer{box.left - before, box.top - before, box.right + after, box.bottom + after};
    // For a box (0, 0, 20, 10) and a pen 3 wide, outer is (-1, -1, 21, 11) and inner is (2, 2, 18,
    // 8): the right band covers columns 18 to 20, centred on the edge column 19.
    Box inner{box.left + after + 1, box.top + after + 1, box.right - 1 - before, box.bottom - 1 - before};
    Rgb penColour = resolveColour(context, pen->colour);
    // In a box this small the bands leave no interior, so one fill of the outer box does for all
    // of them.
    if (inner.empty()) {
        fill(surface, outer, PixelOp::Copy, penColour);
        return;
    }
    // The top and bottom bands take the corners; the side bands run only between them.
    fill(surface, Box{outer.left, outer.top, outer.right, inner.top}, PixelOp::Copy, penColour);
    fill(surface, Box{outer.left, inner.bottom, outer.right, outer.bottom}, PixelOp::Copy, penColour);
    fill(surface, Box{outer.left, inner.top, inner.left, inner.bottom}, PixelOp::Copy, penColour);
    fill(surface, Box{inner.right, inner.top, outer.right, inner.bottom}, PixelOp::Copy, penColour);
    if (brush) fill(surface, inner, PixelOp::Copy, resolveColour(context, brush->colour));
}

bool insideEllipse(const Box& box, int x, int y) {
    // This test must come first: an empty box fails it for every point, so the divisions by the
    // radii below never see zero. It also makes neighbours beyond the box count as outside.
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
    // The centre is measured between pixel centres. In a 4 x 4 box it is 1.5 with radius 2, so the
    // corner (0, 0) gives 0.5625 + 0.5625 = 1.125 and is outside, while (1, 0) gives 0.625 and is
    // inside.
    double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
}

// An inside pixel with a 4-neighbour outside belongs to the one-pixel outline.
void drawEllipse(const DeviceContext& context, const Surface& surface, Box box) {
    const GdiObject* pen = visiblePen(context);
    const GdiObject* brush = visibleBrush(context.brush);
    Rgb penColour = pen ? resolveColour(context, pen->colour) : Rgb{};
    Rgb brushColour = brush ? resolveColour(context, brush->colour) : Rgb{};
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (!insideEllipse(box, x, y)) continue;
            bool edge = !insideEllipse(box, x - 1, y) || !insideEllipse(box, x + 1, y) ||
                        !insideEllipse(box, x, y - 1) || !insideEllipse(box, x, y + 1);
            // Without a visible pen the brush takes the edge pixels as well, so the shape keeps
            // its full size; without a visible brush the interior is left untouched.
            if (edge && pen)
                setPixel(surface, x, y, penColour);
            else if (brush && (!edge || !pen))
                setPixel(surface, x, y, brushColour);
        }
    }
}

// Brush handles are tagged far above these values, so 1 .. COLOR_BTNTEXT + 1
// can only mean a system colour given as index + 1.
bool isSystemColourBrush(HBRUSH brush) { return brush >= 1 && brush <= COLOR_BTNTEXT + 1; }

// A negative extent reaches from the origin plus the extent up to the origin, exclusive.
Box extentBox(int x, int y, int width, int height) {
    // With x 10 and width -4 the sides come out as 10 and 6 and are swapped, so columns 6 to 9 are
    // covered.
    Box box{x, y, x + width, y + height};
    if (width < 0) std::swap(box.left, box.right);
    if (height < 0) std::swap(box.top, box.bottom);
    return box;
}

}   // namespace

extern "C" {

BOOL Rectangle(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        drawRectangle(context, surface, normalised(left, top, right, bottom));
    });
}

BOOL Ellipse(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        drawEllipse(context, surface, normalised(left, top, right, bottom));
    });
}

// Returns 0 for a null rectangle, a handle that is neither a system colour nor a brush, or a bad
// context. An invisible brush counts as success but paints nothing. The rectangle is not
// normalised, so crossed sides draw nothing.
int16_t FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush) {
    if (!rect) return 0;
    COLORREF colour = 0;
    bool draws = true;
    if (isSystemColourBrush(brush)) {
        colour = GetSysColor(static_cast<int16_t>(brush - 1));
    } else if (findObject(brush, ObjectKind::Brush)) {
        const GdiObject* visible = visibleBrush(brush);
        draws = visible != nullptr;
        if (visible) colour = visible->colour;
    } else {
        return 0;
    }
    return drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        if (draws)
            fill(surface, Box{rect->left, rect->top, rect->right, rect->bottom}, PixelOp::Copy,
                 resolveColour(context, colour));
    });
}

DWORD MoveTo(HDC dc, int16_t x, int16_t y) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return 0;
    // The old position is packed with x in the low word and y in the high word. A previous
    // position of (0, 0) also returns 0, the same value as a bad context.
    DWORD previous = MAKELONG(context->positionX, context->positionY);
    context->positionX = x;
    context->positionY = y;
    return previous;
}

BOOL LineTo(HDC dc, int16_t x, int16_t y) {
    BOOL ok = drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        drawLine(context, surface, context.positionX, context.positionY, x, y);
    });
    // Moves only after drawing, because the line starts at the old position. It moves even when
    // the line was clipped away entirely, so a following LineTo still starts in the right place.
    if (ok) MoveTo(dc, x, y);
    return ok;
}

BOOL Polyline(HDC dc, const POINT FAR* points, int16_t count) {
    if (!points || count < 2) return FALSE;
    return drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        // Each segment leaves out its end point, which the next one draws as its start; the end of
        // the last segment gets no dot of its own.
        for (int i = 1; i < count; ++i)
            drawLine(context, surface, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    });
}

BOOL PatBlt(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
    // Other operations fail here, before the context is looked at, so the switch below needs no
    // default case.
    if (rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY && rop != PATINVERT) return FALSE;
    return drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        Box box = extentBox(x, y, width, height);
        const GdiObject* brush = visibleBrush(context.brush);
        switch (rop) {
        // Exclusive-or with 255 inverts each channel, so doing it twice restores the picture.
        case DSTINVERT: fill(surface, box, PixelOp::Xor, Rgb{255, 255, 255}); break;
        case BLACKNESS: fill(surface, box, PixelOp::Copy, Rgb{0, 0, 0}); break;
        case WHITENESS: fill(surface, box, PixelOp::Copy, Rgb{255, 255, 255}); break;
        case PATCOPY:
            if (brush) fill(surface, box, PixelOp::Copy, resolveColour(context, brush->colour));
            break;
        case PATINVERT:
            if (brush) fill(surface, box, PixelOp::Xor, resolveColour(context, brush->colour));
            break;
        }
    });
}

COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF colour) {
    COLORREF result = CLR_INVALID;
    drawOn(dc, [&](const DeviceContext& context, const Surface& surface) {
        Rgb c = resolveColour(context, colour);
        Rgb ignored;
        // Reading the pixel serves only as a visibility test, since setPixel doesn't report
        // whether it wrote. A clipped pixel leaves the result at CLR_INVALID.
        if (!getPixel(surface, x, y, &ignored)) return;
        setPixel(surface, x, y, c);
        // The colour returned is the resolved one: for a palette index, the RGB value of its
        // entry.
        result = colourRef(c);
    });
    return result;
}

COLORREF GetPixel(HDC dc, int16_t x, int16_t y) {
    COLORREF result = CLR_INVALID;
    drawOn(dc, [&](const DeviceContext&, const Surface& surface) {
        Rgb c;
        if (getPixel(surface, x, y, &c)) result = colourRef(c);
    });
    return result;
}

}   // extern "C"
