#include "dib_palette.h"

#include "core/byte_access.h"
#include "core/guards.h"
#include "dib_header.h"
#include "platform.h"

namespace {

constexpr WORD LogicalPaletteVersion = 0x300;
constexpr DWORD CubeEntries = 256;
// A colour table of up to 8 bits per pixel never has more entries; a larger
// used-colours field would read past the table.
constexpr DWORD MostTableEntries = 256;

// Red changes fastest: 8 red, 8 green and 4 blue levels.
PALETTEENTRY cubeEntry(DWORD i) {
    PALETTEENTRY e;
    e.peRed = static_cast<BYTE>(32 * (i % 8));
    e.peGreen = static_cast<BYTE>(32 * ((i / 8) % 8));
    e.peBlue = static_cast<BYTE>(64 * (i / 64));
    e.peFlags = 0;
    return e;
}

// Colour-table entries are stored blue, green, red, 0.
PALETTEENTRY tableEntry(const BYTE* table, DWORD i) {
    PALETTEENTRY e;
    e.peBlue = table[4 * i];
    e.peGreen = table[4 * i + 1];
    e.peRed = table[4 * i + 2];
    e.peFlags = 0;
    return e;
}

}   // namespace

HPALETTE createPaletteFromDib(const BYTE* header) {
    if (header == NULL || getDword(header, BiSizeOffset) != BitmapInfoHeaderSize) return 0;
    DWORD count = dibColourCount(header);
    bool cube = count == 0;
    if (cube) {
        if (getWord(header, BiBitCountOffset) != 24) return 0;
        count = CubeEntries;
    }
    if (count > MostTableEntries) return 0;
    LocalBuffer block;
    // 8 + 4 x n bytes, as the palette block has always been sized.
    UINT bytes = static_cast<UINT>(8 + count * sizeof(PALETTEENTRY));
    if (!block.allocate(LPTR, bytes) || !block.lock()) return 0;
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(block.bytes());
    palette->palVersion = LogicalPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(count);
    const BYTE* table = header + BitmapInfoHeaderSize;
    for (DWORD i = 0; i < count; i++) palette->palPalEntry[i] = cube ? cubeEntry(i) : tableEntry(table, i);
    return CreatePalette(palette);
}
