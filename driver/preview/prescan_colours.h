/*
 * The 256-colour preview's palette: a sample of the raw slots counted in a
 * move-one-forward colour list, the 256 most frequent colours chosen from
 * it, and the same block then reused as the index cache of the build.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_COLOURS_H
#define DRIVER_PREVIEW_PRESCAN_COLOURS_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

// PreviewColourBlock: 4096 entries of 7 bytes (blue, green, red, 32-bit
// count) in local memory.  As the colour list, entries 0 .. count - 1 hold
// the sampled colours (level x 17 each) and their counts; as the index
// cache, the count field of entry colourKey holds palette index + 1.
enum {
    PreviewColourEntries = 4096,
    PreviewColourEntryBytes = 7,
    PreviewColourBlockBytes = PreviewColourEntries * PreviewColourEntryBytes,   // 0x7000
    PreviewEntryBlue = 0,
    PreviewEntryGreen = 1,
    PreviewEntryRed = 2,
    PreviewEntryCount = 3
};

// Entries of the colour list in use; 0 when sampling starts.
extern WORD previewColourCount;

// The zero-filled block; 0 when the local heap cannot hold it.
HLOCAL allocatePreviewColourBlock();

// About 50 rows x 100 pixels of the raw slots, top row first.  162 for
// another type or missing memory, 129 on cancel.
ResultCode samplePreviewColours(HGLOBAL picture, PageRecord& page, HLOCAL block);
ResultCode samplePreviewColours(HGLOBAL picture, const BYTE* params, HLOCAL block);
// False when the block cannot be locked.
bool countPreviewColour(HLOCAL block, BYTE blue, BYTE green, BYTE red);
// Fills the 256-entry colour table behind a locked 40-byte header from the
// list (using the counts up).  False for another header size or a block
// that cannot be locked.
bool choosePreviewPalette(BYTE* header, HLOCAL block);
// Turns the list into the index cache: every listed colour's nearest entry.
bool fillPreviewCache(HPALETTE palette, HLOCAL block);
// The palette index for 4-bit levels, from the cache or, once per colour,
// from the palette (remembered on the option-unit generation).  entries is
// the locked block.
BYTE previewColourIndex(HPALETTE palette, BYTE* entries, BYTE blue, BYTE green, BYTE red);

#endif
