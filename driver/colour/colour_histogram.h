/*
 * The colour histogram of a 256-colour page: the colours of a sample of
 * the raw lines counted in one bin per 12-bit colour, and the choice of the
 * file's 256 palette colours from those counts.
 */
#ifndef DRIVER_COLOUR_COLOUR_HISTOGRAM_H
#define DRIVER_COLOUR_COLOUR_HISTOGRAM_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

enum {
    ColourKeyCount = 4096,
    HistogramBinBytes = 7,
    HistogramBytes = ColourKeyCount * HistogramBinBytes,   // 0x7000
    HistogramBlueOffset = 0,                               // each component's 4-bit level x 17
    HistogramGreenOffset = 1,
    HistogramRedOffset = 2,
    HistogramCountOffset = 3,   // 32-bit sample count
    PaletteSlots = 256
};

// The 12-bit key of a colour of 4-bit components: blue, green, red nibbles.
static inline WORD colourKey(BYTE blue, BYTE green, BYTE red) {
    return static_cast<WORD>(blue * 256 + green * 16 + red);
}

// Counts about 50 rows x 100 pixels of the raw area of a 256-colour scan
// file.  The caller names the form: where a row's three lines lie in the raw
// area (PageSequential or LineSequential), whatever the block says.
ResultCode sampleHistogram(PageRecord& page, HGLOBAL histogram, BYTE colourSequence);
// The same for a scan file by its path (opened for reading with exclusive
// sharing, 66 when it cannot be).
ResultCode sampleHistogram(LPCSTR path, const BYTE* params, HGLOBAL histogram, BYTE colourSequence);

// Fills the 256-entry colour table behind a 40-byte header from the counts
// (and uses the counts up).  1 on success, 0 on failure.
int selectPalette(BYTE* header, HGLOBAL histogram);

#endif
