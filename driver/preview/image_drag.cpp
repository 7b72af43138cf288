#include "image_drag.h"

#include "image_selection.h"
#include "selection_store.h"

namespace {

struct DragState {
    HDC dc;
    HWND dialog;
    RECT* frame;   // the control's selection
    HitZone zone;
    POINT anchor;
    LONG selectionLimitX;
    LONG selectionLimitY;
    int16_t rightBound;
    int16_t bottomBound;
};

// The dialog shows the area the frame stands for before the frame is drawn.
void toggleFrameAndReport(const DragState& drag, const RECT& rect) {
    RECT r = rect;
    normaliseRect(&r);
    if (isEmptyRect(r)) return;
    SendMessage(drag.dialog, ImageSelectionDragged, 0, PointerToLParam(&r));
    drawSelectionFrame(drag.dc, r);
}

void limitSpan(int16_t* moving, int16_t other, LONG limit) {
    LONG span = *moving - other;
    if (span > limit)
        *moving = (int16_t)(other + limit);
    else if (-span > limit)
        *moving = (int16_t)(other - limit);
}

int16_t clampTo(LONG v, int16_t bound) {
    if (v < 0) return 0;
    if (v > bound) return bound;
    return (int16_t)v;
}

void moveRight(DragState& d, int16_t x) {
    d.frame->right = x;
    limitSpan(&d.frame->right, d.frame->left, d.selectionLimitX);
}
void moveLeft(DragState& d, int16_t x) {
    d.frame->left = x;
    limitSpan(&d.frame->left, d.frame->right, d.selectionLimitX);
}
void moveBottom(DragState& d, int16_t y) {
    d.frame->bottom = y;
    limitSpan(&d.frame->bottom, d.frame->top, d.selectionLimitY);
}
void moveTop(DragState& d, int16_t y) {
    d.frame->top = y;
    limitSpan(&d.frame->top, d.frame->bottom, d.selectionLimitY);
}

// The whole frame follows the pointer; a step that would cross a bound is refused on that axis.
void moveFrame(DragState& d, int16_t x, int16_t y) {
    LONG dx = x - d.anchor.x, dy = y - d.anchor.y;
    if (d.frame->left + dx < 0 || d.frame->right + dx > d.rightBound) dx = 0;
    if (d.frame->top + dy < 0 || d.frame->bottom + dy > d.bottomBound) dy = 0;
    d.frame->left = (int16_t)(d.frame->left + dx);
    d.frame->right = (int16_t)(d.frame->right + dx);
    d.frame->top = (int16_t)(d.frame->top + dy);
    d.frame->bottom = (int16_t)(d.frame->bottom + dy);
    d.anchor.x = x;
    d.anchor.y = y;
}

// The edges a zone's handle drags: a drag from outside the selection draws
// a new one from its anchor corner, so it moves the right and bottom edges.
bool dragsLeft(HitZone z) { return z == ZoneTopLeft || z == ZoneBottomLeft || z == ZoneLeft; }
bool dragsRight(HitZone z) { return z == ZoneOutside || z == ZoneBottomRight || z == ZoneTopRight || z == ZoneRight; }
bool dragsTop(HitZone z) { return z == ZoneTopLeft || z == ZoneTopRight || z == ZoneTop; }
bool dragsBottom(HitZone z) {
    return z == ZoneOutside || z == ZoneBottomRight || z == ZoneBottomLeft || z == ZoneBottom;
}

// Each axis is independent: a horizontal edge follows x, a vertical one y,
// and the edge that moved is kept within the control's bounds.
void changeSelection(DragState& d, int16_t x, int16_t y) {
    if (d.zone == ZoneInside) {
        moveFrame(d, x, y);
        return;
    }
    if (dragsRight(d.zone)) {
        moveRight(d, x);
        d.frame->right = clampTo(d.frame->right, d.rightBound);
    } else if (dragsLeft(d.zone)) {
        moveLeft(d, x);
        d.frame->left = clampTo(d.frame->left, d.rightBound);
    }
    if (dragsBottom(d.zone)) {
        moveBottom(d, y);
        d.frame->bottom = clampTo(d.frame->bottom, d.bottomBound);
    } else if (dragsTop(d.zone)) {
        moveTop(d, y);
        d.frame->top = clampTo(d.frame->top, d.bottomBound);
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

}   // namespace

void trackSelection(HWND window, int16_t x, int16_t y) {
    RECT client;
    GetClientRect(window, &client);
    ImageSelection& state = *imageSelectionOf(window);
    RECT& selection = state.selection;
    DragState d = {};
    d.dc = GetDC(window);
    d.dialog = GetParent(window);
    d.frame = &selection;
    SetCapture(window);
    state.dragActive = true;

    d.zone = hitTestSelection(&selection, x, y);
    if (d.zone == ZoneOutside) {
        if (!isEmptyRect(selection)) drawSelectionFrame(d.dc, selection);
        selection.left = selection.right = x;
        selection.top = selection.bottom = y;
    } else if (d.zone == ZoneInside) {
        d.anchor.x = x;
        d.anchor.y = y;
    }
    ImageSelectionLimits limits = {};
    SendMessage(d.dialog, ImageDragLimits, 0, PointerToLParam(&limits));
    d.selectionLimitX = limits.width;
    d.selectionLimitY = limits.height;
    d.rightBound = client.right;
    d.bottomBound = client.bottom;
    if (limits.boundsDrag) {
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
    state.dragActive = false;
}
