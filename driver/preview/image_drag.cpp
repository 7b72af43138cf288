#include "image_drag.h"

#include "image_selection.h"
#include "image_window.h"
#include "models/model_profile.h"
#include "setup/output_size.h"
#include "setup/setup_variant.h"

namespace {

struct DragState {
    HDC dc;
    HWND dialog;
    HitZone zone;
    POINT anchor;
    LONG selectionLimitX;
    LONG selectionLimitY;
    int16_t rightBound;
    int16_t bottomBound;
};

// On the earlier generation the report is clamped like a recomputation:
// to the document table and the output limits, and to the minimum size.
void clampReported(LONG* size, Axis axis) {
    LONG maximum = limitedExtent(sourceMaximum(axis, true) * axisZoom(axis) * axisResolution(axis) /
                                     modelProfile.baseResolution / 100,
                                 axis);
    if (*size > maximum) *size = axis == Horizontal ? floor8(maximum) : maximum;
    if (*size < minimumSize(axis)) *size = minimumSize(axis);
}

void toggleFrameAndReport(const DragState& drag, const RECT& rect) {
    RECT r = rect;
    normaliseRect(&r);
    if (isEmptyRect(r)) return;
    reportSelection(drag.dialog, r);
    drawSelectionFrame(drag.dc, r);
}

void limitSpan(int16_t* moving, int16_t other, LONG limit) {
    LONG span = *moving - other;
    if (span > limit) *moving = (int16_t)(other + limit);
    else if (-span > limit) *moving = (int16_t)(other - limit);
}

int16_t clampTo(LONG v, int16_t bound) {
    if (v < 0) return 0;
    if (v > bound) return bound;
    return (int16_t)v;
}

void moveRight(DragState& d, int16_t x) {
    selection.right = x;
    limitSpan(&selection.right, selection.left, d.selectionLimitX);
}
void moveLeft(DragState& d, int16_t x) {
    selection.left = x;
    limitSpan(&selection.left, selection.right, d.selectionLimitX);
}
void moveBottom(DragState& d, int16_t y) {
    selection.bottom = y;
    limitSpan(&selection.bottom, selection.top, d.selectionLimitY);
}
void moveTop(DragState& d, int16_t y) {
    selection.top = y;
    limitSpan(&selection.top, selection.bottom, d.selectionLimitY);
}

// The whole frame follows the pointer; a step that would cross a bound is refused on that axis.
void moveFrame(DragState& d, int16_t x, int16_t y) {
    LONG dx = x - d.anchor.x, dy = y - d.anchor.y;
    if (selection.left + dx < 0 || selection.right + dx > d.rightBound) dx = 0;
    if (selection.top + dy < 0 || selection.bottom + dy > d.bottomBound) dy = 0;
    selection.left = (int16_t)(selection.left + dx);
    selection.right = (int16_t)(selection.right + dx);
    selection.top = (int16_t)(selection.top + dy);
    selection.bottom = (int16_t)(selection.bottom + dy);
    d.anchor.x = x;
    d.anchor.y = y;
}

// The edges a zone's handle drags: a drag from outside the selection draws
// a new one from its anchor corner, so it moves the right and bottom edges.
bool dragsLeft(HitZone z) { return z == ZoneTopLeft || z == ZoneBottomLeft || z == ZoneLeft; }
bool dragsRight(HitZone z) { return z == ZoneOutside || z == ZoneBottomRight || z == ZoneTopRight || z == ZoneRight; }
bool dragsTop(HitZone z) { return z == ZoneTopLeft || z == ZoneTopRight || z == ZoneTop; }
bool dragsBottom(HitZone z) { return z == ZoneOutside || z == ZoneBottomRight || z == ZoneBottomLeft || z == ZoneBottom; }

// Each axis is independent: a horizontal edge follows x, a vertical one y,
// and the edge that moved is kept within the control's bounds.
void changeSelection(DragState& d, int16_t x, int16_t y) {
    if (d.zone == ZoneInside) {
        moveFrame(d, x, y);
        return;
    }
    if (dragsRight(d.zone)) {
        moveRight(d, x);
        selection.right = clampTo(selection.right, d.rightBound);
    } else if (dragsLeft(d.zone)) {
        moveLeft(d, x);
        selection.left = clampTo(selection.left, d.rightBound);
    }
    if (dragsBottom(d.zone)) {
        moveBottom(d, y);
        selection.bottom = clampTo(selection.bottom, d.bottomBound);
    } else if (dragsTop(d.zone)) {
        moveTop(d, y);
        selection.top = clampTo(selection.top, d.bottomBound);
    }
}

// Mouse positions of another window (the capture sends them all here, but
// be sure) are taken into this control's client coordinates.
POINT pointerIn(HWND window, const MSG& message) {
    POINT p = {(int16_t)LOWORD(message.lParam), (int16_t)HIWORD(message.lParam)};
    if (message.hwnd != window && message.hwnd != 0) {
        ClientToScreen(message.hwnd, &p);
        ScreenToClient(window, &p);
    }
    return p;
}

}  // namespace

void reportSelection(HWND dialog, const RECT& rect) {
    OutputArea& area = setupState.currentArea;
    LONG L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    area.left = floor8(previewToOutput(L, Horizontal));
    area.top = previewToOutput(T, Vertical);
    area.width = floor8(previewToOutput(R - L, Horizontal));
    area.height = previewToOutput(B - T, Vertical);
    if (L == 0 && R - L == previewExtentOf(Horizontal)) area.width = fullSourceSize(Horizontal, false);
    if (T == 0 && B - T == previewExtentOf(Vertical)) area.height = fullSourceSize(Vertical, false);
    if (!hasOptionUnits(modelProfile)) {
        clampReported(&area.width, Horizontal);
        clampReported(&area.height, Vertical);
    }
    showOutputSizes(dialog);
}

void trackSelection(HWND window, int16_t x, int16_t y) {
    RECT client;
    GetClientRect(window, &client);
    DragState d = {};
    d.dc = GetDC(window);
    d.dialog = GetParent(window);
    SetCapture(window);
    selectionDragActive = true;

    d.zone = hitTestSelection(&selection, x, y);
    if (d.zone == ZoneOutside) {
        if (!isEmptyRect(selection)) drawSelectionFrame(d.dc, selection);
        selection.left = selection.right = x;
        selection.top = selection.bottom = y;
    } else if (d.zone == ZoneInside) {
        d.anchor.x = x;
        d.anchor.y = y;
    }
    d.selectionLimitX = outputToPreview(limitedExtent(sourceExtent(Horizontal), Horizontal), Horizontal);
    d.selectionLimitY = outputToPreview(limitedExtent(sourceExtent(Vertical), Vertical), Vertical);
    d.rightBound = client.right;
    d.bottomBound = client.bottom;
    if (setupAreaUnbounded()) {
        d.rightBound = (int16_t)(client.left + d.selectionLimitX);
        d.bottomBound = (int16_t)(client.top + d.selectionLimitY);
    }

    for (;;) {
        MSG message;
        WaitMessage();
        if (!PeekMessage(&message, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) continue;
        if (message.message == WM_MOUSEMOVE) {
            POINT p = pointerIn(window, message);
            toggleFrameAndReport(d, selection);
            changeSelection(d, p.x, p.y);
            toggleFrameAndReport(d, selection);
        }
        if (message.message == WM_LBUTTONUP) break;
    }

    normaliseRect(&selection);
    ReleaseCapture();
    ReleaseDC(window, d.dc);
    selectionDragActive = false;
}
