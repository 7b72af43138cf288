/*
 * Remembers palette search results in one movable local block, shared through the global
 * colourCache. Creation must come first, then locking, which supplies the pointer and palette that
 * searches use; unlocking drops both but keeps the answers.
 */
#include "colour_cache.h"

#include "dib_palette.h"
#include "platform.h"

ColourCache colourCache = {0, NULL, 0, 0};

int createColourCache(HPALETTE palette, HGLOBAL histogram) {
    if (palette == 0) return 0;
    if (GlobalLock(histogram) == NULL) return 0;
    int created = 0;
    // LHND zeroes the block, so every key starts as unknown.
    HLOCAL cache = LocalAlloc(LHND, ColourCacheBytes);
    if (cache != 0) {
        if (LocalLock(cache) != NULL) {
            LocalUnlock(cache);
            colourCache.handle = cache;
            created = 1;
        } else {
            LocalFree(cache);
        }
    }
    GlobalUnlock(histogram);
    return created;
}

void freeColourCache() {
    // A block still locked by a pass is unlocked before it is freed.
    if (colourCache.entries != NULL) unlockColourCache();
    if (colourCache.handle != 0) LocalFree(colourCache.handle);
    colourCache.handle = 0;
}

bool lockColourCache(HPALETTE palette) {
    if (colourCache.handle == 0) return false;
    colourCache.entries = static_cast<WORD*>(LocalLock(colourCache.handle));
    // Entries are not cleared here, so answers found for another palette would be reused.
    colourCache.palette = palette;
    return colourCache.entries != NULL;
}

void unlockColourCache() {
    if (colourCache.entries != NULL) LocalUnlock(colourCache.handle);
    colourCache.entries = NULL;
    colourCache.palette = 0;
}

BYTE searchNearestIndex(WORD key) {
    WORD& entry = colourCache.entries[key];
    // Levels 0-15 widen to 0-255 the same way the histogram stores them.
    BYTE red = static_cast<BYTE>((key & 0x0F) * 17);
    // Key 0x0F3 gives red 51, green 255, blue 0.
    BYTE green = static_cast<BYTE>(((key >> 4) & 0x0F) * 17);
    BYTE blue = static_cast<BYTE>(((key >> 8) & 0x0F) * 17);
    UINT index = GetNearestPaletteIndex(colourCache.palette, colourOf(red, green, blue));
    colourCache.searches++;
    // Stored one up so that 0 can mean unknown; index 255 is kept as 256.
    entry = static_cast<WORD>((index & 0xFF) + 1);
    return static_cast<BYTE>(index);
}
