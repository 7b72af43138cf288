/*
 * The colour cache of a 256-colour page: for each 12-bit colour the index
 * of its nearest palette entry, found once by the drawing layer's search
 * and remembered, so the reduction pass asks at most once per colour.
 */
#ifndef DRIVER_COLOUR_COLOUR_CACHE_H
#define DRIVER_COLOUR_COLOUR_CACHE_H

#include "platform/types.h"

enum { ColourCacheBytes = 8192 };   // 4096 entries of 16 bits: palette index + 1, 0 unknown

struct ColourCache {
    HLOCAL handle;      // the cache of the page being scanned; 0 when none
    WORD* entries;      // while a pass holds it locked
    HPALETTE palette;   // the palette the entries refer to, during a pass
    DWORD searches;     // nearest-entry searches asked of the drawing layer
};

extern ColourCache colourCache;

// Creates the empty cache for a palette; 1 on success, 0 (and no cache) on failure.
int createColourCache(HPALETTE palette, HGLOBAL histogram);
// Frees the cache and forgets it.
void freeColourCache();

// Locks the cache for a pass that maps colours into this palette.
bool lockColourCache(HPALETTE palette);
void unlockColourCache();

// The palette search for a key the cache does not know yet; stores the answer.
BYTE searchNearestIndex(WORD key);

// The palette index for a colour key; the cache must be locked.  Inline:
// the reduction pass asks it for every pixel, and nearly every answer is a hit.
static inline BYTE nearestIndexCached(WORD key) {
    WORD entry = colourCache.entries[key];
    return entry != 0 ? static_cast<BYTE>(entry - 1) : searchNearestIndex(key);
}

#endif
