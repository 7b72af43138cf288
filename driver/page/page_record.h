/*
 * The page record: everything a page scan (or a prescan) derives from its
 * parameter block, worked out once when the page starts and read by every
 * step after it: the page's geometry, where each part of the scan file
 * lies, what the working buffers need, and the page's one open scan file.
 */
#ifndef DRIVER_PAGE_PAGE_RECORD_H
#define DRIVER_PAGE_PAGE_RECORD_H

#include "core/guards.h"
#include "platform/types.h"
#include "progress_panel.h"

// What the scanner delivers and what the file makes of it.
struct ScanGeometry {
    WORD dataType;
    BYTE colourSequence;
    bool colour;
    bool lineSequentialColour;   // colourSequence 2: a row's green, red and blue lines in turn
    bool pageSequentialColour;   // colourSequence 1: all green lines, then red, then blue
    WORD componentBits;          // bits per component the scanner delivers
    WORD planes;                 // 3 for colour, 1 otherwise
    WORD areaWidth;
    WORD areaHeight;
    WORD planeLineBytes;   // one scanner line: one colour plane of one row
    WORD fileBitsPerPixel;
    DWORD rowBytes;     // the file's row stride, a multiple of 4
    DWORD imageBytes;   // rowBytes x areaHeight
    DWORD totalLines;   // planes x areaHeight
};

// Where the parts of the scan file lie, as offsets from its start.
struct ScanFileLayout {
    DWORD colourTableOffset;   // behind the file and information headers
    DWORD colourTableBytes;    // 4 x the colour count
    DWORD paramsCopyOffset;    // the 64-byte parameter copy
    DWORD dataStart;           // the first pixel row (the file's bottom row)
    DWORD rawStart;            // the raw area behind the image area
    DWORD rawAreaBytes;        // 3 x areaHeight x planeLineBytes
    DWORD fileBytes;           // bfSize: the finished file's length
};

// How reception and the colour pass meet the 64 KB heaps.
enum class ReceptionStrategy {
    Rows,        // receive area and row area in one local block
    RowsSplit,   // the row area in a global block (option-unit generation)
    RawLines,    // raw colour lines behind the image area, for a colour pass
    NoRoom       // not even the near buffer fits: 162
};

struct BufferPlan {
    bool rawLines;         // page-sequential colour and 256 colours keep raw lines
    DWORD nearNeed;        // what the one local block of the near or raw strategy must hold
    DWORD receiveNeed;     // the split strategy's receive area (planes x planeLineBytes)
    DWORD reductionNeed;   // a colour row and its three lines, for the reduction pass
};

struct PageRecord {
    ScanGeometry geometry;
    ScanFileLayout layout;
    BufferPlan plan;
    FileGuard file;                       // the page's scan file, open from its creation to the page's end
    ProgressPanel quietPanel{};           // for a step run on its own: pumps, shows nothing
    ProgressPanel* panel = &quietPanel;   // the run's panel, which every loop of the page reports to
};

ScanGeometry scanGeometryOf(const BYTE* params);
void startPageRecord(PageRecord& page, const BYTE* params);

// Page-sequential colour and 256 colours keep raw lines for a colour pass.
bool needsRawLines(const ScanGeometry& geometry);

// The strategy for the largest local block there is now; the near heap is
// probed by the caller at the moment the Parts name (reception's start).
ReceptionStrategy chooseReception(const PageRecord& page, DWORD largestLocal, bool splitOffered);

// The file's bits per pixel, its colour count as the header announces it
// (biClrUsed), and the table slots of the in-memory information block.
struct FileTypeLayout {
    WORD bitCount;
    DWORD colourCount;
    DWORD slots;
};
FileTypeLayout fileTypeLayoutOf(WORD dataType);

// The row stride of a bitmap: whole 32-bit words.
static inline DWORD rowBytesFor(DWORD width, DWORD bitCount) { return (bitCount * width + 31) / 32 * 4; }

// The scan file opened for the page: created (read and write, nobody else
// may open it) by the header writer; 65 when it cannot be.
bool createPageFile(PageRecord& page, LPCSTR path);
// An existing scan file opened for one step run on its own (the step's
// standalone entry point), with the open style the step asks for.
bool openPageFile(PageRecord& page, LPCSTR path, UINT style);

// Seeks to offset and moves count bytes; false on a failed seek or a
// short transfer.
bool writePageBytes(PageRecord& page, DWORD offset, const BYTE* bytes, DWORD count);
bool readPageBytes(PageRecord& page, DWORD offset, BYTE* bytes, DWORD count);

#endif
