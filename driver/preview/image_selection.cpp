/*
 * Works out which part of the selection frame a point falls on, and draws that frame by inverting
 * pixels. Hit testing puts the corners of the caller's rectangle in order before comparing, so a
 * cursor update may rewrite the stored selection. Drawing orders a copy instead. Erasing needs a
 * second call with the same rectangle on unchanged pixels.
 */
#include "image_selection.h"

#include "core/library_state.h"
#include "selection_store.h"

// Swaps crossed edges axis by axis, so a frame dragged past its anchor regains left <= right and
// top <= bottom; equal edges stay as they are.
void normaliseRect(RECT* rect) {
    if (rect->right < rect->left) {
        int16_t t = rect->left;
        rect->left = rect->right;
        rect->right = t;
    }
    if (rect->bottom < rect->top) {
        int16_t t = rect->top;
        rect->top = rect->bottom;
        rect->bottom = t;
    }
}

namespace {

// Inclusive band of five pixels: for v = 10 it accepts 8 to 12.
bool near(int v, int coordinate) { return v - 2 <= coordinate && coordinate <= v + 2; }

}   // namespace

HitZone hitTestSelection(RECT* rect, int16_t x, int16_t y) {
    normaliseRect(rect);
    int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    int midX = left + (right - left) / 2, midY = top + (bottom - top) / 2;
    // Corners are tested before edge middles and the inside, so they win where the bands overlap
    // on a small frame.
    if (near(left, x) && near(top, y)) return ZoneTopLeft;
    if (near(right, x) && near(top, y)) return ZoneTopRight;
    if (near(left, x) && near(bottom, y)) return ZoneBottomLeft;
    // The bottom-right corner's band is 3 pixels high, not 5.
    if (near(right, x) && bottom - 2 < y && y < bottom + 2) return ZoneBottomRight;
    if (near(left, x) && near(midY, y)) return ZoneLeft;
    if (near(right, x) && near(midY, y)) return ZoneRight;
    if (near(midX, x) && near(top, y)) return ZoneTop;
    if (near(midX, x) && near(bottom, y)) return ZoneBottom;
    // Strict comparisons leave the border itself out: between handles, a point exactly on an edge
    // counts as outside, and a press there starts a new selection.
    if (left < x && x < right && top < y && y < bottom) return ZoneInside;
    return ZoneOutside;
}

void drawSelectionFrame(HDC dc, const RECT& rect) {
    RECT r = rect;
    normaliseRect(&r);
    if (isEmptyRect(r)) return;
    int16_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    int16_t MX = (int16_t)(L + (R - L) / 2), MY = (int16_t)(T + (B - T) / 2);
    // The left edge and the bottom edge are given with negative extents:
    // they cover column L from T to B - 1 and row B - 1 from L to R - 1.
    PatBlt(dc, L, T, (int16_t)(R - L), 1, DSTINVERT);
    PatBlt(dc, L, B, 1, (int16_t)(T - B), DSTINVERT);
    PatBlt(dc, (int16_t)(R - 1), T, 1, (int16_t)(B - T), DSTINVERT);
    PatBlt(dc, R, (int16_t)(B - 1), (int16_t)(L - R), 1, DSTINVERT);
    // Right and bottom handles centre on the last covered pixel: R = 110 gives columns 107 to 111,
    // around 109.
    const POINT handles[8] = {{(int16_t)(L - 2), (int16_t)(T - 2)},  {(int16_t)(L - 2), (int16_t)(B - 3)},
                              {(int16_t)(R - 3), (int16_t)(T - 2)},  {(int16_t)(R - 3), (int16_t)(B - 3)},
                              {(int16_t)(MX - 2), (int16_t)(T - 2)}, {(int16_t)(MX - 2), (int16_t)(B - 3)},
                              {(int16_t)(L - 2), (int16_t)(MY - 2)}, {(int16_t)(R - 3), (int16_t)(MY - 2)}};
    for (const POINT& h : handles) PatBlt(dc, h.x, h.y, 5, 5, DSTINVERT);
}

void setZoneCursor(HWND window, int16_t x, int16_t y) {
    HCURSOR cursor;
    switch (hitTestSelection(&imageSelectionOf(window)->selection, x, y)) {
    case ZoneInside: cursor = LoadCursor(library.instance, "HandCursor"); break;
    case ZoneTopLeft:
    case ZoneBottomRight: cursor = LoadCursor(0, IDC_SIZENWSE); break;
    case ZoneTopRight:
    case ZoneBottomLeft: cursor = LoadCursor(0, IDC_SIZENESW); break;
    case ZoneLeft:
    case ZoneRight: cursor = LoadCursor(0, IDC_SIZEWE); break;
    case ZoneTop:
    case ZoneBottom: cursor = LoadCursor(0, IDC_SIZENS); break;
    default: cursor = LoadCursor(0, IDC_CROSS); break;
    }
    SetCursor(cursor);
}
