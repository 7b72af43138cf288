/*
 * Row conversion.  Pixels are taken from the most significant bits of a
 * byte first; the colour types share the reduction pass's conversion of a
 * row's three plane lines.
 */
#include "row_conversion.h"

#include <string.h>

#include "colour/plane_rows.h"
#include "core/scan_params.h"

namespace {

// Four 2-bit levels become two bytes of two 4-bit pixels each.
void widenGrey4(const BYTE* line, WORD lineBytes, BYTE* row) {
    for (WORD i = 0; i < lineBytes; i++) {
        BYTE b = line[i];
        row[2 * i] = static_cast<BYTE>((((b >> 6) & 3) << 4) | ((b >> 4) & 3));
        row[2 * i + 1] = static_cast<BYTE>((((b >> 2) & 3) << 4) | (b & 3));
    }
}

}   // namespace

void convertRow(const ScanGeometry& g, const BYTE* lines, WORD lineBytes, BYTE* row) {
    switch (g.dataType) {
    case DataTypeMonochrome:
    case DataTypeGrey16:
    case DataTypeGrey256: memcpy(row, lines, lineBytes); break;
    case DataTypeGrey4: widenGrey4(lines, lineBytes, row); break;
    case DataTypeColour8:
    case DataTypeColour64:
    case DataTypeFullColour:
        convertPlanes(g.dataType, lines, lines + g.planeLineBytes, lines + 2 * g.planeLineBytes, g.planeLineBytes, row);
        break;
    default: break;   // 256 colours never become rows here
    }
}
