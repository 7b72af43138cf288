/* Writer of the scan file's headers and colour table. */
#include "scan_file.h"

#include "colour/dib_header.h"
#include "colour/fixed_palette.h"
#include "core/guards.h"
#include "core/scan_params.h"

namespace {

// Entries are four bytes in the bitmap format's order of blue, green, red and a reserved zero, so
// entry 3 starts at byte 12 of the table.
void putEntry(BYTE* table, unsigned index, BYTE blue, BYTE green, BYTE red) {
    BYTE* entry = table + 4 * index;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

// Each caller picks count and step so that the last entry comes out at 255: 1 x 255, 3 x 85, 15 x
// 17 and 255 x 1. Level 0 is therefore black and the highest level white.
void putGreys(BYTE* table, unsigned count, unsigned step) {
    for (unsigned i = 0; i < count; ++i) putEntry(table, i, (BYTE)(i * step), (BYTE)(i * step), (BYTE)(i * step));
}

}   // namespace

// Fills the fields in place and allocates nothing; info must have room for the 40 bytes. The
// height is stored positive, which in this format means that the bottom row comes first in the
// file.
void writeInfoHeader(const BYTE* params, WORD bitCount, DWORD colourCount, BYTE* info) {
    const DWORD width = getWord(params, AreaWidthOffset);
    const DWORD height = getWord(params, AreaHeightOffset);
    putDword(info, BiSizeOffset, BitmapInfoHeaderSize);
    putDword(info, BiWidthOffset, width);
    putDword(info, BiHeightOffset, height);
    putWord(info, BiPlanesOffset, 1);
    putWord(info, BiBitCountOffset, bitCount);
    putDword(info, BiCompressionOffset, 0);
    putDword(info, BiSizeImageOffset, rowBytesFor(width, bitCount) * height);
    // Metres from inches: the resolution without the zoom.
    putDword(info, BiXPelsPerMeterOffset, (DWORD)getWord(params, ResolutionXOffset) * 10000 / 254);
    // The multiplication comes before the division to keep the precision: 300 dpi gives 3000000 /
    // 254 = 11811 pixels per metre. The largest WORD times 10000 still fits a DWORD.
    putDword(info, BiYPelsPerMeterOffset, (DWORD)getWord(params, ResolutionYOffset) * 10000 / 254);
    putDword(info, BiClrUsedOffset, colourCount);
    putDword(info, BiClrImportantOffset, colourCount);
}

// The header must already be in info, because its size field is checked before the table behind it
// is touched. Types without a case leave the table as it was and still return true.
bool fillColourTable(const BYTE* params, BYTE* info) {
    if (getDword(info, BiSizeOffset) != BitmapInfoHeaderSize) return false;
    BYTE* table = info + BitmapInfoHeaderSize;
    switch (getWord(params, DataTypeOffset)) {
    case DataTypeMonochrome: putGreys(table, 2, 255); break;
    case DataTypeGrey4: putGreys(table, 4, 85); break;
    case DataTypeGrey16: putGreys(table, 16, 17); break;
    case DataTypeGrey256: putGreys(table, 256, 1); break;
    case DataTypeColour8:
        for (unsigned i = 0; i < 8; ++i) putEntry(table, i, FixedPalette[i][0], FixedPalette[i][1], FixedPalette[i][2]);
        break;
    case DataTypeColour64:
        for (unsigned i = 0; i < 64; ++i)
            putEntry(table, i, FixedPalette[i][0], FixedPalette[i][1], FixedPalette[i][2]);
        break;
    default: break;   // 256 colours: zeros until the palette is chosen; full colour: no table
    }
    return true;
}

// The header goes in before the table, since fillColourTable reads the header's size field. The
// block is returned unlocked and belongs to the caller; on the failure paths nothing stays
// allocated.
HGLOBAL buildBitmapInfo(const BYTE* params) {
    const WORD dataType = getWord(params, DataTypeOffset);
    const FileTypeLayout layout = fileTypeLayoutOf(dataType);
    HGLOBAL block = GlobalAlloc(GHND, BitmapInfoHeaderSize + 4 * layout.slots);
    if (block == 0) return 0;
    BYTE* info = static_cast<BYTE*>(GlobalLock(block));
    if (info == NULL) {
        GlobalFree(block);
        return 0;
    }
    writeInfoHeader(params, layout.bitCount, layout.colourCount, info);
    fillColourTable(params, info);
    GlobalUnlock(block);
    return block;
}

// Writes file header, information header with colour table, then the parameter copy, and leaves
// the file position where the pixel rows begin. A missing information block is refused before the
// file is created; a later failure returns with the file already created.
ResultCode writeScanFileHeader(PageRecord& page, LPCSTR path, HGLOBAL infoBlock, const BYTE* params) {
    if (infoBlock == 0) return ResultNoMemory;
    if (!createPageFile(page, path)) return ResultFileCreate;
    const HFILE file = page.file.get();
    GlobalLockGuard info(infoBlock);
    if (info.bytes() == NULL) return ResultNoMemory;
    const DWORD tableBytes = dibColourTableBytes(info.bytes());
    const DWORD headerSize = getDword(info.bytes(), BiSizeOffset);
    const DWORD imageSize = getDword(info.bytes(), BiSizeImageOffset);
    BYTE fileHeader[FileHeaderSize];
    putWord(fileHeader, 0, 0x4D42);   // "BM"
    putDword(fileHeader, 2, tableBytes + imageSize + headerSize + FileHeaderSize + ParamsCopySize);
    putWord(fileHeader, 6, 0);
    putWord(fileHeader, 8, 0);
    // The offset to the pixels counts the parameter copy as well, so that bitmap readers skip it.
    // With a 64-byte table it is 64 + 40 + 14 + 64 = 182.
    putDword(fileHeader, 10, tableBytes + headerSize + FileHeaderSize + ParamsCopySize);
    if (_lwrite(file, fileHeader, FileHeaderSize) != FileHeaderSize) return ResultFileIo;
    // Header and table lie together in the block and go out in one write. A count that differs
    // from the one asked for, as on a full disk, is treated as a file error.
    const UINT infoBytes = (UINT)(BitmapInfoHeaderSize + tableBytes);
    if (_lwrite(file, info.bytes(), infoBytes) != infoBytes) return ResultFileIo;
    if (_lwrite(file, params, ParamsCopySize) != ParamsCopySize) return ResultFileIo;
    return ResultSuccess;
}

// The record lives only for this call, and the file's handle goes with it.
ResultCode writeScanFileHeader(LPCSTR path, HGLOBAL infoBlock, const BYTE* params) {
    PageRecord page;
    startPageRecord(page, params);
    return writeScanFileHeader(page, path, infoBlock, params);
}

ResultCode rewriteColourTable(PageRecord& page, const BYTE* info) {
    const HFILE file = page.file.get();
    // The table follows both headers, at 14 + 40 = 54 for a 40-byte information header. The table
    // must have the size it had when the file was written, as the parameter copy comes right after
    // it.
    const LONG tableStart = (LONG)(FileHeaderSize + getDword(info, BiSizeOffset));
    if (_llseek(file, tableStart, FILE_BEGIN) != tableStart) return ResultFileIo;
    const UINT tableBytes = (UINT)dibColourTableBytes(info);
    if (tableBytes == 0) return ResultSuccess;   // a write of 0 bytes would cut the file here
    if (_lwrite(file, info + BitmapInfoHeaderSize, tableBytes) != tableBytes) return ResultFileIo;
    return ResultSuccess;
}

ResultCode rewriteColourTable(LPCSTR path, const BYTE* info) {
    PageRecord page;
    if (!openPageFile(page, path, OF_WRITE | OF_SHARE_EXCLUSIVE)) return ResultFileIo;
    return rewriteColourTable(page, info);
}
