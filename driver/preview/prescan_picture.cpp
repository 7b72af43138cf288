/* The preview picture's block, header and colour table. */
#include "prescan_picture.h"

#include "colour/dib_header.h"
#include "core/guards.h"
#include "core/scan_params.h"
#include "scan/scan_file.h"

// Sizes, allocates and initialises the preview bitmap, and locates its pixel area. The layout
// chosen here from the data type drives both the block size and the header, so the two must come
// from the same parameters. An unknown type yields an all-zero layout, not an error.
PreviewLayout previewLayoutOf(WORD dataType) {
    switch (dataType) {
    case DataTypeMonochrome: return {1, 0, 2, 1};
    case DataTypeGrey4: return {4, 4, 16, 4};
    case DataTypeGrey16: return {4, 0, 16, 4};
    case DataTypeGrey256: return {8, 0, 256, 8};
    case DataTypeColour8: return {4, 8, 16, 4};
    case DataTypeColour64: return {8, 64, 256, 8};
    case DataTypeColour256: return {8, 0, 256, 24};
    case DataTypeFullColour: return {24, 0, 0, 24};
    default: return {0, 0, 0, 0};
    }
}

DWORD previewPictureBytes(const BYTE* params) {
    const PreviewLayout layout = previewLayoutOf(getWord(params, DataTypeOffset));
    const DWORD width = getWord(params, AreaWidthOffset);
    const DWORD height = getWord(params, AreaHeightOffset);
    return BitmapInfoHeaderSize + 4 * layout.tableEntries + rowBytesFor(width, layout.sizingBits) * height;
}

HGLOBAL createPreviewPicture(const BYTE* params) {
    HGLOBAL picture = GlobalAlloc(GHND, previewPictureBytes(params));
    if (picture == 0) return 0;
    {
        // The inner scope ends the lock before GlobalFree below, which must not be given a locked
        // block.
        GlobalLockGuard header(picture);
        if (header.bytes() != NULL) {
            const PreviewLayout layout = previewLayoutOf(getWord(params, DataTypeOffset));
            writeInfoHeader(params, layout.bitCount, layout.colourCount, header.bytes());
            fillColourTable(params, header.bytes());
            return picture;
        }
    }
    GlobalFree(picture);
    return 0;
}

// The header must already be written, since the table length is read from it.
BYTE* previewPixels(BYTE* header) { return header + BitmapInfoHeaderSize + dibColourTableBytes(header); }

DWORD previewPixelBytes(HGLOBAL picture, const BYTE* header) {
    const DWORD offset = BitmapInfoHeaderSize + dibColourTableBytes(header);
    const DWORD size = GlobalSize(picture);
    // The comparison guards the unsigned subtraction: a size of 1000 with offset 1064 gives 0
    // instead of wrapping to a huge room.
    return size > offset ? size - offset : 0;
}
