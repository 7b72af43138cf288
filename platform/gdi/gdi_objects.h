/*
 * Drawing objects: pens, brushes, palettes and the system font, kept in one
 * handle table so that a handle of the wrong kind, or of a deleted object, is
 * refused.  Stock objects live in the same table for the whole process and
 * are never deleted.  Every object counts the device contexts that have it
 * selected: such an object cannot be deleted.
 */
#ifndef PLATFORM_GDI_GDI_OBJECTS_H
#define PLATFORM_GDI_GDI_OBJECTS_H

#include <vector>

#include "platform/gdi.h"

namespace platform {
namespace gdi {

enum class ObjectKind : uint8_t { None, Pen, Brush, Palette, Font };

struct GdiObject {
    ObjectKind kind = ObjectKind::None;
    bool stock = false;
    unsigned selections = 0;   // device contexts that have it selected
    COLORREF colour = 0;       // pen and brush colour
    bool invisible = false;    // null pen, hollow brush
    int width = 1;             // pen width in pixels (0 asked means 1)
    std::vector<PALETTEENTRY> entries;
};

// The live object of that kind, or nullptr (0, stale, deleted, other kind).
GdiObject* findObject(HGDIOBJ handle, ObjectKind kind);
GdiObject* findAnyObject(HGDIOBJ handle);
HGDIOBJ stockObject(int object);
HGDIOBJ addObject(const GdiObject& object);
unsigned liveCreatedObjects();

// Selection bookkeeping of a device context.
void noteSelected(HGDIOBJ handle);
void noteDeselected(HGDIOBJ handle);

}   // namespace gdi
}   // namespace platform

#endif
