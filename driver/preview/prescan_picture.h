/*
 * The preview picture: one moveable global block holding a packed
 * device-independent bitmap (40-byte header, colour table, bottom-up rows).
 * While the prescan runs its pixel area holds the scanner's raw lines in
 * slots instead; the helpers here name both layouts.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_PICTURE_H
#define DRIVER_PREVIEW_PRESCAN_PICTURE_H

#include "page/page_record.h"
#include "platform/types.h"

// What a data type makes of the picture.  The sizing bits make the pixel
// area large enough both for all raw lines and for the finished rows (256
// colours arrive at 12 bits a pixel but end at 8).
struct PreviewLayout {
    WORD bitCount;        // biBitCount
    DWORD colourCount;    // biClrUsed and biClrImportant
    DWORD tableEntries;   // colour-table room in the block
    WORD sizingBits;      // bits per pixel that size the pixel area
};

PreviewLayout previewLayoutOf(WORD dataType);
// 40 + the table room + the pixel area.
DWORD previewPictureBytes(const BYTE* params);

// The picture with its header and colour table written; 0 when the block
// cannot be had or locked.
HGLOBAL createPreviewPicture(const BYTE* params);

// Where the pixel area of a locked picture begins (behind the table the
// header announces), and how many bytes of the block lie from there on.
BYTE* previewPixels(BYTE* header);
DWORD previewPixelBytes(HGLOBAL picture, const BYTE* header);

// Raw slot of image row r (0 = top) and plane c (0 green, 1 red, 2 blue):
// from the start of the pixel area the bottom row's blue, red and green
// lines, then the row above, up to the top row's.
static inline DWORD rawSlotOf(const ScanGeometry& g, DWORD row, DWORD plane) {
    return g.totalLines - 1 - (g.planes * row + plane);
}

#endif
