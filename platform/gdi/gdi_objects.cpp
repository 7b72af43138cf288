/*
 * The table of drawing objects, the stock objects, and the creation,
 * selection-independent deletion and lookup of pens, brushes and fonts.
 */
#include "gdi_objects.h"

#include "../internal/handle_table.h"
#include "default_palette.h"

namespace platform {
namespace gdi {
namespace {

// Tag 2 of two tag bits: drawing objects; device contexts use tag 3.
using ObjectTable = HandleTable<GdiObject, 10, 2>;
constexpr uint16_t ObjectTag = 2;

ObjectTable& objectTable() {
    static ObjectTable table(ObjectTag);
    return table;
}

GdiObject makePen(int16_t style, int16_t width, COLORREF colour) {
    GdiObject pen;
    pen.kind = ObjectKind::Pen;
    pen.colour = colour;
    pen.invisible = style == PS_NULL;
    pen.width = width > 1 ? width : 1;
    return pen;
}

GdiObject makeBrush(COLORREF colour, bool hollow) {
    GdiObject brush;
    brush.kind = ObjectKind::Brush;
    brush.colour = colour;
    brush.invisible = hollow;
    return brush;
}

GdiObject makeStock(int object) {
    GdiObject stock;
    switch (object) {
    case WHITE_BRUSH: stock = makeBrush(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: stock = makeBrush(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: stock = makeBrush(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: stock = makeBrush(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: stock = makeBrush(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: stock = makeBrush(0, true); break;
    case WHITE_PEN: stock = makePen(PS_SOLID, 0, RGB(255, 255, 255)); break;
    case BLACK_PEN: stock = makePen(PS_SOLID, 0, RGB(0, 0, 0)); break;
    case NULL_PEN: stock = makePen(PS_NULL, 0, 0); break;
    case SYSTEM_FONT: stock.kind = ObjectKind::Font; break;
    case DEFAULT_PALETTE:
        stock.kind = ObjectKind::Palette;
        stock.entries = defaultPaletteEntries();
        break;
    default: return stock;
    }
    stock.stock = true;
    return stock;
}

}   // namespace

GdiObject* findAnyObject(HGDIOBJ handle) { return objectTable().find(handle); }

GdiObject* findObject(HGDIOBJ handle, ObjectKind kind) {
    GdiObject* object = findAnyObject(handle);
    return object && object->kind == kind ? object : nullptr;
}

HGDIOBJ addObject(const GdiObject& object) { return objectTable().add(object); }

HGDIOBJ stockObject(int object) {
    constexpr int StockSlots = DEFAULT_PALETTE + 1;
    static HGDIOBJ handles[StockSlots] = {};
    if (object < 0 || object >= StockSlots) return 0;
    if (handles[object] == 0) {
        GdiObject stock = makeStock(object);
        if (stock.kind != ObjectKind::None) handles[object] = addObject(stock);
    }
    return handles[object];
}

unsigned liveCreatedObjects() {
    unsigned count = 0;
    objectTable().forEach([&](uint16_t, GdiObject& object) {
        if (!object.stock) count++;
    });
    return count;
}

void noteSelected(HGDIOBJ handle) {
    if (GdiObject* object = findAnyObject(handle)) object->selections++;
}

void noteDeselected(HGDIOBJ handle) {
    GdiObject* object = findAnyObject(handle);
    if (object && object->selections > 0) object->selections--;
}

}   // namespace gdi
}   // namespace platform

using namespace platform::gdi;

extern "C" {

HGDIOBJ GetStockObject(int16_t object) { return stockObject(object); }

HPEN CreatePen(int16_t style, int16_t width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) return 0;
    return addObject(makePen(style, width, colour));
}

HBRUSH CreateSolidBrush(COLORREF colour) { return addObject(makeBrush(colour, false)); }

// A stock object is not deleted, and the call succeeds; an object still
// selected into a device context is refused, so it stays live and shows in
// the leak counts rather than leaving the context with a dangling handle.
BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* object = findAnyObject(handle);
    if (!object) return FALSE;
    if (object->stock) return TRUE;
    if (object->selections > 0) return FALSE;
    return objectTable().remove(handle) ? TRUE : FALSE;
}

}   // extern "C"
