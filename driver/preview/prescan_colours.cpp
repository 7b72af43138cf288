/*
 * Colour list, palette choice and index cache of the 256-colour preview.
 * The list keeps frequent colours near its front by moving a found colour
 * one place forward, which shortens the linear searches of the sampling.
 */
#include "prescan_colours.h"

#include <string.h>

#include <initializer_list>

#include "colour/colour_histogram.h"
#include "colour/dib_header.h"
#include "colour/dib_palette.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "models/model_profile.h"
#include "page/progress_panel.h"
#include "prescan_picture.h"
#include "prescan_pump.h"

// Samples the raw 4-bit planes of a 256-colour prescan into a counted colour list, fills the
// bitmap's colour table from that list, and then answers colour lookups with palette indices. All
// stages work in the same block and give its count field a new meaning, so they must run in the
// order sampling, palette choice, cache filling, lookup. previewColourCount links them: sampling
// resets and grows it, while palette choice and cache filling read it as the length of the list.
// Filling the cache destroys the sampled counts, so no palette can be chosen from them afterwards.
WORD previewColourCount;

namespace {

enum { SampledRows = 50, SampledPixels = 100 };

// Entries are packed at 7 bytes: entry 2 starts at byte 14 and its count at byte 17, so a count
// may lie at an odd offset.
BYTE* entryAt(BYTE* entries, DWORD index) { return entries + index * PreviewColourEntryBytes; }
DWORD countOf(BYTE* entries, DWORD index) { return getDword(entryAt(entries, index), PreviewEntryCount); }
void setCount(BYTE* entries, DWORD index, DWORD count) { putDword(entryAt(entries, index), PreviewEntryCount, count); }

void setEntry(BYTE* entries, DWORD index, BYTE blue, BYTE green, BYTE red, DWORD count) {
    BYTE* e = entryAt(entries, index);
    e[PreviewEntryBlue] = blue;
    e[PreviewEntryGreen] = green;
    e[PreviewEntryRed] = red;
    putDword(e, PreviewEntryCount, count);
}

bool sameColour(const BYTE* e, BYTE blue, BYTE green, BYTE red) {
    return e[PreviewEntryBlue] == blue && e[PreviewEntryGreen] == green && e[PreviewEntryRed] == red;
}

// Keeps the local block locked for one scope. bytes() is NULL for a null block or a failed lock,
// and then nothing is unlocked. Copying is deleted because a copy would unlock the same block
// twice.
class LocalLockGuard {
public:
    explicit LocalLockGuard(HLOCAL block)
        : block_(block), bytes_(block ? static_cast<BYTE*>(LocalLock(block)) : NULL) {}
    ~LocalLockGuard() {
        if (bytes_ != NULL) LocalUnlock(block_);
    }
    LocalLockGuard(const LocalLockGuard&) = delete;
    LocalLockGuard& operator=(const LocalLockGuard&) = delete;
    BYTE* bytes() const { return bytes_; }

private:
    HLOCAL block_;
    BYTE* bytes_;
};

// Two pixels share a byte, the even one in the high half: pixel 5 is the low nibble of byte 2.
BYTE nibbleOf(const BYTE* line, DWORD pixel) {
    const BYTE b = line[pixel / 2];
    return (pixel % 2 == 0) ? static_cast<BYTE>(b >> 4) : static_cast<BYTE>(b & 0x0F);
}

}   // namespace

HLOCAL allocatePreviewColourBlock() { return LocalAlloc(LHND, PreviewColourBlockBytes); }

ResultCode samplePreviewColours(HGLOBAL picture, const BYTE* params, HLOCAL block) {
    PageRecord page;
    startPageRecord(page, params);
    return samplePreviewColours(picture, page, block);
}

ResultCode samplePreviewColours(HGLOBAL picture, PageRecord& page, HLOCAL block) {
    const ScanGeometry& g = page.geometry;
    if (g.dataType != DataTypeColour256) return ResultNoMemory;
    previewColourCount = 0;
    GlobalLockGuard header(picture);
    LocalBuffer blue, red, green;
    if (header.bytes() == NULL || g.planeLineBytes == 0) return ResultNoMemory;
    for (LocalBuffer* buffer : {&blue, &red, &green})
        if (!buffer->allocate(LPTR, g.planeLineBytes) || !buffer->lock()) return ResultNoMemory;
    const BYTE* pixels = previewPixels(header.bytes());
    // Whole-number division makes the row count approximate: a height of 1170 gives step 23 and 51
    // rows. The minimum of 1 keeps the loop advancing when the area has fewer than 50 rows and the
    // division yields 0.
    const DWORD rowStep = g.areaHeight / SampledRows > 1 ? g.areaHeight / SampledRows : 1;
    const DWORD pixelsPerLine = 2u * g.planeLineBytes;
    const DWORD pixelStep = pixelsPerLine / SampledPixels > 1 ? pixelsPerLine / SampledPixels : 1;
    for (DWORD row = 0; row < g.areaHeight; row += rowStep) {
        pumpPrescanMessage(*page.panel);
        if (cancelRequested(*page.panel)) return ResultCancelled;
        memcpy(blue.bytes(), pixels + rawSlotOf(g, row, 2) * g.planeLineBytes, g.planeLineBytes);
        memcpy(red.bytes(), pixels + rawSlotOf(g, row, 1) * g.planeLineBytes, g.planeLineBytes);
        memcpy(green.bytes(), pixels + rawSlotOf(g, row, 0) * g.planeLineBytes, g.planeLineBytes);
        for (DWORD k = 0; k < pixelsPerLine; k += pixelStep) {
            // Times 17 repeats the nibble in both halves of the byte, so levels 0 to 15 span 0 to
            // 255: 10 becomes 170, or 0xAA. fillPreviewCache relies on this to recover the level.
            if (!countPreviewColour(block, static_cast<BYTE>(nibbleOf(blue.bytes(), k) * 17),
                                    static_cast<BYTE>(nibbleOf(green.bytes(), k) * 17),
                                    static_cast<BYTE>(nibbleOf(red.bytes(), k) * 17)))
                return ResultNoMemory;
        }
    }
    return ResultSuccess;
}

// A found colour moves forward whatever count its predecessor has, so the list is not sorted by
// count and choosePreviewPalette has to search it.
bool countPreviewColour(HLOCAL block, BYTE blue, BYTE green, BYTE red) {
    LocalLockGuard lock(block);
    BYTE* entries = lock.bytes();
    if (entries == NULL) return false;
    for (DWORD i = 0; i < previewColourCount; i++) {
        if (!sameColour(entryAt(entries, i), blue, green, red)) continue;
        const DWORD count = countOf(entries, i) + 1;
        if (i > 0) {
            // One place toward the front: the previous entry's colour takes this place.
            BYTE moved[PreviewColourEntryBytes];
            // The predecessor is saved first because setEntry overwrites its place: a hit at index
            // 3 goes to 2, and the old entry 2 goes to 3.
            memcpy(moved, entryAt(entries, i - 1), PreviewColourEntryBytes);
            setEntry(entries, i - 1, blue, green, red, count);
            memcpy(entryAt(entries, i), moved, PreviewColourEntryBytes);
        } else {
            setCount(entries, 0, count);
        }
        return true;
    }
    // 4096 entries hold every colour of 4-bit components: the list cannot overflow.
    if (previewColourCount < PreviewColourEntries) {
        setEntry(entries, previewColourCount, blue, green, red, 1);
        previewColourCount++;
    }
    return true;
}

bool choosePreviewPalette(BYTE* header, HLOCAL block) {
    if (header == NULL || getDword(header, BiSizeOffset) != BitmapInfoHeaderSize) return false;
    LocalLockGuard lock(block);
    BYTE* entries = lock.bytes();
    if (entries == NULL) return false;
    BYTE* table = header + BitmapInfoHeaderSize;
    // Each position searches from its own index on: a colour left behind an
    // earlier position is never picked later (no exchange of entries).
    for (DWORD i = 0; i < PaletteSlots; i++) {
        DWORD best = countOf(entries, i), pick = i;
        for (DWORD j = i + 1; j < previewColourCount; j++) {
            // The strict comparison lets the lowest index win among equal counts.
            if (countOf(entries, j) > best) {
                best = countOf(entries, j);
                pick = j;
            }
        }
        const BYTE* e = entryAt(entries, pick);
        BYTE* slot = table + 4 * i;
        slot[0] = e[PreviewEntryBlue];
        slot[1] = e[PreviewEntryGreen];
        slot[2] = e[PreviewEntryRed];
        slot[3] = 0;
        // A zero count keeps this colour from being picked again while a later listed entry still
        // has a count.
        setCount(entries, pick, 0);
    }
    return true;
}

bool fillPreviewCache(HPALETTE palette, HLOCAL block) {
    if (palette == 0) return false;
    LocalLockGuard lock(block);
    BYTE* entries = lock.bytes();
    if (entries == NULL) return false;
    // Sampled counts left by the palette choice must go first, or a lookup would take them for a
    // palette index plus 1.
    for (DWORD k = 0; k < PreviewColourEntries; k++) setCount(entries, k, 0);
    for (DWORD i = 0; i < previewColourCount; i++) {
        const BYTE* e = entryAt(entries, i);
        const BYTE blue = e[PreviewEntryBlue], green = e[PreviewEntryGreen], red = e[PreviewEntryRed];
        const UINT nearest = GetNearestPaletteIndex(palette, colourOf(red, green, blue));
        // Cache slots overlap the list, but only the count field is written, so the colours of
        // entries not yet visited stay readable. The low nibble is the original level: 0xAA & 15
        // is 10.
        setCount(entries, colourKey(blue & 15, green & 15, red & 15), nearest + 1);
    }
    return true;
}

// Takes levels 0 to 15, not the widened bytes that countPreviewColour stores.
BYTE previewColourIndex(HPALETTE palette, BYTE* entries, BYTE blue, BYTE green, BYTE red) {
    const WORD key = colourKey(blue, green, red);
    const DWORD known = countOf(entries, key);
    // Zero means not cached, hence the stored plus 1. Index 255 is stored as 256, whose low byte
    // is 0, and subtracting 1 wraps back to 255.
    if (known != 0) return static_cast<BYTE>(static_cast<BYTE>(known) - 1);
    if (palette == 0) return 0;
    const UINT nearest = GetNearestPaletteIndex(
        palette, colourOf(static_cast<BYTE>(red * 17), static_cast<BYTE>(green * 17), static_cast<BYTE>(blue * 17)));
    // Without option units the result is not kept, so an uncached colour asks the palette again
    // each time.
    if (hasOptionUnits(modelProfile)) setCount(entries, key, nearest + 1);
    return static_cast<BYTE>(nearest);
}
