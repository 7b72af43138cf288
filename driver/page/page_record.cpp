/* The page record: worked out once from the parameter block. */
#include "page_record.h"

#include "core/scan_params.h"

namespace {

enum { FileHeaderBytes = 14, InfoHeaderBytes = 40, ParamsCopyBytes = 64 };

// The colour count a header with this bit count and biClrUsed announces
// (biClrUsed, else the bit count's full table).
DWORD announcedColours(const FileTypeLayout& type) {
    // A 4-bit type with colourCount 4 gets a 4-entry table; with 0 it gets all 16. For 24 bits the
    // result is 0, no table at all.
    if (type.colourCount != 0) return type.colourCount;
    switch (type.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}   // namespace

// The slots may exceed the announced colours: DataTypeColour8 announces 8 but has 16 slots. An
// unknown type gives zeros, so its rows and image come out as 0 bytes.
FileTypeLayout fileTypeLayoutOf(WORD dataType) {
    switch (dataType) {
    case DataTypeMonochrome: return {1, 0, 2};
    case DataTypeGrey4: return {4, 4, 16};
    case DataTypeGrey16: return {4, 0, 16};
    case DataTypeGrey256: return {8, 0, 256};
    case DataTypeColour8: return {4, 8, 16};
    case DataTypeColour64: return {8, 64, 256};
    case DataTypeColour256: return {8, 0, 256};
    case DataTypeFullColour: return {24, 0, 0};
    default: return {0, 0, 0};
    }
}

ScanGeometry scanGeometryOf(const BYTE* params) {
    ScanGeometry g{};
    g.dataType = getWord(params, DataTypeOffset);
    g.colourSequence = params[ColourSequenceOffset];
    g.colour = (g.dataType & 0x0F00) != 0;
    g.lineSequentialColour = g.colour && g.colourSequence == LineSequential;
    g.pageSequentialColour = g.colour && g.colourSequence == PageSequential;
    g.componentBits = static_cast<WORD>(componentBitsOf(g.dataType));
    g.planes = g.colour ? 3 : 1;
    g.areaWidth = getWord(params, AreaWidthOffset);
    g.areaHeight = getWord(params, AreaHeightOffset);
    // Multiplied in 32 bits and rounded down to whole bytes, without the padding of a file row:
    // 848 one-bit pixels make 106 bytes here but 108 in rowBytes.
    g.planeLineBytes = static_cast<WORD>(static_cast<DWORD>(g.componentBits) * g.areaWidth / 8);
    g.fileBitsPerPixel = fileTypeLayoutOf(g.dataType).bitCount;
    g.rowBytes = rowBytesFor(g.areaWidth, g.fileBitsPerPixel);
    g.imageBytes = g.rowBytes * g.areaHeight;
    g.totalLines = static_cast<DWORD>(g.planes) * g.areaHeight;
    return g;
}

// 256 colours count here whatever the colour sequence, so even line-sequential pages of that type
// take the raw path.
bool needsRawLines(const ScanGeometry& g) { return g.dataType == DataTypeColour256 || g.pageSequentialColour; }

// The old file is closed first, so a reused record never carries the previous page's file along.
// Geometry comes next, because the layout and the plan are computed from it.
void startPageRecord(PageRecord& page, const BYTE* params) {
    page.file.close();
    const ScanGeometry& g = page.geometry = scanGeometryOf(params);
    ScanFileLayout& l = page.layout;
    l.colourTableOffset = FileHeaderBytes + InfoHeaderBytes;
    // Each table entry takes 4 bytes. For 256 greys the table is 1024 bytes from offset 54, the
    // parameter copy starts at 1078 and the pixels at 1142.
    l.colourTableBytes = 4 * announcedColours(fileTypeLayoutOf(g.dataType));
    l.paramsCopyOffset = l.colourTableOffset + l.colourTableBytes;
    l.dataStart = l.paramsCopyOffset + ParamsCopyBytes;
    l.rawStart = l.dataStart + g.imageBytes;
    l.rawAreaBytes = 3u * g.areaHeight * g.planeLineBytes;
    // Equal to rawStart: the raw area lies wholly beyond the finished file's length and is not
    // counted in it.
    l.fileBytes = l.dataStart + g.imageBytes;
    BufferPlan& b = page.plan;
    b.rawLines = needsRawLines(g);
    b.receiveNeed = static_cast<DWORD>(g.planes) * g.planeLineBytes;
    // Raw lines need no row area, just three plane lines. Otherwise one block holds both:
    // 2400-byte rows with three 800-byte plane lines need 4800 bytes.
    b.nearNeed = b.rawLines ? 3u * g.planeLineBytes : g.rowBytes + b.receiveNeed;
    b.reductionNeed = 3u * g.planeLineBytes + g.rowBytes;
}

ReceptionStrategy chooseReception(const PageRecord& page, DWORD largestLocal, bool splitOffered) {
    const BufferPlan& b = page.plan;
    // The single local block is preferred whenever it fits, an exact fit included; splitting is
    // considered only after that.
    if (b.nearNeed <= largestLocal) return b.rawLines ? ReceptionStrategy::RawLines : ReceptionStrategy::Rows;
    // Only line-sequential colour rows may move their row area out of the near heap.
    if (b.rawLines || !page.geometry.colour || !splitOffered) return ReceptionStrategy::NoRoom;
    return ReceptionStrategy::RowsSplit;
}

bool createPageFile(PageRecord& page, LPCSTR path) {
    // OF_CREATE cuts an existing file of this name to zero length.
    return page.file.open(path, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
}

bool openPageFile(PageRecord& page, LPCSTR path, UINT style) { return page.file.open(path, style); }

bool writePageBytes(PageRecord& page, DWORD offset, const BYTE* bytes, DWORD count) {
    const HFILE file = page.file.get();
    // _llseek returns the new position, or -1 on failure, so one comparison with the wanted offset
    // covers both.
    if (_llseek(file, static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset)) return false;
    return _hwrite(file, bytes, static_cast<LONG>(count)) == static_cast<LONG>(count);
}

bool readPageBytes(PageRecord& page, DWORD offset, BYTE* bytes, DWORD count) {
    const HFILE file = page.file.get();
    if (_llseek(file, static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset)) return false;
    // Reading past the end of the file gives a short count and so false, though part of the buffer
    // may have been filled.
    return _hread(file, bytes, static_cast<LONG>(count)) == static_cast<LONG>(count);
}
