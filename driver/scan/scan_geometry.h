/*
 * The quantities of a page that reception, the colour passes and the
 * prescan derive from a parameter block: bits the scanner delivers, planes,
 * line and row sizes, and where the rows and raw lines lie in the file.
 */
#ifndef DRIVER_SCAN_SCAN_GEOMETRY_H
#define DRIVER_SCAN_SCAN_GEOMETRY_H

#include "platform/types.h"

struct ScanGeometry {
    WORD dataType;
    BYTE colourSequence;
    bool colour;
    WORD componentBits;
    WORD planes;
    WORD areaWidth;
    WORD areaHeight;
    WORD planeLineBytes;        // one scanner line: one colour plane of one row
    WORD fileBitsPerPixel;
    DWORD rowBytes;             // the file's row stride, a multiple of 4
    DWORD imageBytes;
    DWORD totalLines;           // planes x areaHeight
    DWORD rawAreaBytes;         // 3 x areaHeight x planeLineBytes
};

ScanGeometry scanGeometryOf(const BYTE* params);

// Page-sequential colour and 256 colours keep raw lines for a colour pass.
bool needsRawLines(const ScanGeometry& geometry);

#endif
