/*
 * Logical palettes.  The framebuffer holds true colours, so realising a
 * palette maps nothing; palettes matter for the nearest-colour search and for
 * colours given as palette indices (PALETTEINDEX, DIB_PAL_COLORS).
 */
#include <algorithm>

#include "device_context.h"
#include "gdi_objects.h"

using namespace platform::gdi;

namespace {

constexpr WORD LogicalPaletteVersion = 0x300;

long squaredDistance(const PALETTEENTRY& entry, COLORREF colour) {
    long dr = long(entry.peRed) - GetRValue(colour);
    long dg = long(entry.peGreen) - GetGValue(colour);
    long db = long(entry.peBlue) - GetBValue(colour);
    return dr * dr + dg * dg + db * db;
}

}   // namespace

extern "C" {

HPALETTE CreatePalette(const LOGPALETTE FAR* palette) {
    if (!palette || palette->palVersion != LogicalPaletteVersion || palette->palNumEntries == 0) return 0;
    GdiObject object;
    object.kind = ObjectKind::Palette;
    object.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return addObject(object);
}

// Every entry counts as mapped: a true-colour screen shows each one as it is.
UINT RealizePalette(HDC dc) {
    DeviceContext* context = findDeviceContext(dc);
    if (!context) return 0;
    const GdiObject* palette = findObject(context->palette, ObjectKind::Palette);
    return palette ? static_cast<UINT>(palette->entries.size()) : 0;
}

UINT GetNearestPaletteIndex(HPALETTE handle, COLORREF colour) {
    const GdiObject* palette = findObject(handle, ObjectKind::Palette);
    if (!palette) return 0xFFFF;
    UINT best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette->entries.size(); ++i) {
        long distance = squaredDistance(palette->entries[i], colour);
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<UINT>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// With no buffer, the number of entries of the palette.
UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY FAR* entries) {
    const GdiObject* palette = findObject(handle, ObjectKind::Palette);
    if (!palette) return 0;
    size_t size = palette->entries.size();
    if (!entries) return static_cast<UINT>(size);
    if (start >= size) return 0;
    size_t copied = std::min<size_t>(count, size - start);
    for (size_t i = 0; i < copied; ++i) entries[i] = palette->entries[start + i];
    return static_cast<UINT>(copied);
}

}   // extern "C"
