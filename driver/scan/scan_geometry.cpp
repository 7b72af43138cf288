/*
 * Turns a parameter block into the sizes by which the rest of the scan code steps through lines
 * and rows. It reads the block only and keeps no state, so a changed block needs a new geometry.
 */
#include "scan_geometry.h"

#include "core/scan_params.h"
#include "scan_file.h"

ScanGeometry scanGeometryOf(const BYTE* params) {
    ScanGeometry g{};
    g.dataType = getWord(params, DataTypeOffset);
    g.colourSequence = params[ColourSequenceOffset];
    g.colour = (g.dataType & 0x0F00) != 0;
    g.componentBits = componentBitsOf(g.dataType);
    g.planes = g.colour ? 3 : 1;
    g.areaWidth = getWord(params, AreaWidthOffset);
    g.areaHeight = getWord(params, AreaHeightOffset);
    g.planeLineBytes = static_cast<WORD>(static_cast<DWORD>(g.componentBits) * g.areaWidth / 8);
    g.fileBitsPerPixel = fileBitCount(g.dataType);
    // Rounds the row up to whole 4-byte units: 100 pixels of 1 bit give 131 / 8 = 16 bytes.
    g.rowBytes = ((static_cast<DWORD>(g.areaWidth) * g.fileBitsPerPixel + 31) / 8) & ~3u;
    g.imageBytes = g.rowBytes * g.areaHeight;
    g.totalLines = static_cast<DWORD>(g.planes) * g.areaHeight;
    g.rawAreaBytes = 3u * g.areaHeight * g.planeLineBytes;
    return g;
}

bool needsRawLines(const ScanGeometry& g) {
    return g.dataType == DataTypeColour256 || (g.colour && g.colourSequence == PageSequential);
}
