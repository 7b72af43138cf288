/*
 * One received row into the file's pixel format.  For colour the three
 * plane lines of the row lie one after another (green, red, blue).
 */
#ifndef DRIVER_SCAN_ROW_CONVERSION_H
#define DRIVER_SCAN_ROW_CONVERSION_H

#include "page/page_record.h"

// lineBytes is the received line length (monochrome and grey copies use it);
// colour conversions use the geometry's planeLineBytes.
void convertRow(const ScanGeometry& geometry, const BYTE* lines, WORD lineBytes, BYTE* row);

#endif
