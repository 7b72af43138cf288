/*
 * Creation and release of device contexts, SelectObject, and the context's
 * text and background attributes.
 */
#include "device_context.h"

#include <algorithm>

#include "../internal/handle_table.h"
#include "../internal/window_surface.h"
#include "gdi_objects.h"

namespace platform {
namespace gdi {
namespace {

// Tag 3 of two tag bits, apart from the drawing objects' tag 2.
using ContextTable = HandleTable<DeviceContext, 8, 2>;
constexpr uint16_t ContextTag = 3;

// The table is built on the first call, so it is ready however early another file's code asks for
// a context.
ContextTable& contextTable() {
    static ContextTable table(ContextTag);
    return table;
}

// Every change of a selected handle goes through here, so that each object's count matches the
// slots holding it. An empty slot holds 0, which finds no object and is skipped. Reselecting the
// same object takes its count from 1 to 0 and back to 1; nothing is deleted in between.
void selectInto(HGDIOBJ* slot, HGDIOBJ object) {
    noteDeselected(*slot);
    *slot = object;
    noteSelected(object);
}

}   // namespace

DeviceContext* findDeviceContext(HDC dc) { return contextTable().find(dc); }
unsigned liveDeviceContexts() { return contextTable().live(); }

}   // namespace gdi

HDC createWindowDC(HWND hwnd, bool clientArea) {
    using namespace gdi;
    DeviceContext context;
    context.hwnd = hwnd;
    context.clientArea = clientArea;
    // A full table ends the call before any object has been counted as selected, so there is
    // nothing to undo.
    HDC dc = contextTable().add(context);
    if (dc == 0) return 0;
    // The selections are written through the pointer found by handle, since the local context is
    // not the one later calls will look up.
    DeviceContext* created = findDeviceContext(dc);
    selectInto(&created->pen, stockObject(BLACK_PEN));
    selectInto(&created->brush, stockObject(WHITE_BRUSH));
    selectInto(&created->font, stockObject(SYSTEM_FONT));
    selectInto(&created->palette, stockObject(DEFAULT_PALETTE));
    return dc;
}

// Releasing a context lets go of what is selected into it, so that those
// objects can be deleted afterwards, as the old platform allowed.
bool releaseWindowDC(HDC dc) {
    using namespace gdi;
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return false;
    // The counts must drop before the entry is removed, because the handles are read from that
    // entry.
    noteDeselected(context->pen);
    noteDeselected(context->brush);
    noteDeselected(context->font);
    noteDeselected(context->palette);
    return contextTable().remove(dc);
}

}   // namespace platform

using namespace platform::gdi;

extern "C" {

// Pens, brushes and fonts; palettes go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
    DeviceContext* context = findDeviceContext(dc);
    GdiObject* object = findAnyObject(handle);
    if (!context || !object) return 0;
    // The object's own kind picks the slot, so the caller never names it. A palette reaches the
    // default case and changes nothing.
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Pen: slot = &context->pen; break;
    case ObjectKind::Brush: slot = &context->brush; break;
    case ObjectKind::Font: slot = &context->font; break;
    default: return 0;
    }
    // Read before selectInto overwrites the slot; the caller needs this handle to put the old
    // object back, or to delete it now that its count has dropped.
    HGDIOBJ previous = *slot;
    selectInto(slot, handle);
    return previous;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*background*/) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context || !findObject(palette, ObjectKind::Palette)) return 0;
    HPALETTE previous = context->palette;
    selectInto(&context->palette, palette);
    return previous;
}

int16_t SetBkMode(HDC dc, int16_t mode) {
    DeviceContext* context = findDeviceContext(dc);
    // An unknown mode is refused and the current one stays in force.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* context = findDeviceContext(dc);
    // Failure cannot be 0 here, because 0 is black, a valid colour.
    if (!context) return CLR_INVALID;
    COLORREF previous = context->backgroundColour;
    context->backgroundColour = colour;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->textColour;
    context->textColour = colour;
    return previous;
}

int16_t GetBkMode(HDC dc) {
    DeviceContext* context = findDeviceContext(dc);
    return context ? context->backgroundMode : 0;
}

COLORREF GetBkColor(HDC dc) {
    DeviceContext* context = findDeviceContext(dc);
    return context ? context->backgroundColour : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* context = findDeviceContext(dc);
    return context ? context->textColour : CLR_INVALID;
}

// The first call takes the rectangle as it is; later calls can only shrink it. For example, (0, 0,
// 100, 100) followed by (50, 20, 200, 80) leaves (50, 20, 100, 80), a SIMPLEREGION. A further
// (120, 0, 150, 50) gives left 120 and right 100, a NULLREGION, and no later call can make it
// non-empty again.
int16_t IntersectClipRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return 0;
    if (!context->clipped) {
        context->clipped = true;
        context->clipLeft = left, context->clipTop = top, context->clipRight = right, context->clipBottom = bottom;
    } else {
        context->clipLeft = std::max<int>(context->clipLeft, left);
        context->clipTop = std::max<int>(context->clipTop, top);
        context->clipRight = std::min<int>(context->clipRight, right);
        context->clipBottom = std::min<int>(context->clipBottom, bottom);
    }
    // Right and bottom are exclusive, so equal edges already mean empty, as does a first rectangle
    // given with its edges reversed.
    bool empty = context->clipLeft >= context->clipRight || context->clipTop >= context->clipBottom;
    return empty ? NULLREGION : SIMPLEREGION;
}

DWORD GetCurrentPosition(HDC dc) {
    DeviceContext* context = findDeviceContext(dc);
    // x goes in the low word and y in the high word: (5, 2) gives 0x00020005.
    return context ? DWORD(MAKELONG(context->positionX, context->positionY)) : 0;
}

}   // extern "C"
