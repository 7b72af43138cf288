/*
 * What the three reception strategies share: the opened file and device,
 * the page's geometry, progress reporting, and row and line writing.
 */
#ifndef DRIVER_SCAN_RECEPTION_INTERNAL_H
#define DRIVER_SCAN_RECEPTION_INTERNAL_H

#include "core/guards.h"
#include "image_transfer.h"
#include "link/device_channel.h"
#include "scan_geometry.h"

struct ReceptionPage {
    ScanGeometry geometry;
    bool earlierGeneration;
    FileGuard file;
    DWORD dataStart = 0;
    DWORD rawStart = 0;
    OpenChannel channel;
};

// Opens the file (65 on failure: it cannot be opened, positioned at its end,
// or reach its full length), then the device (33, 34).
ResultCode openReception(ReceptionPage& page, LPCSTR path, DWORD extent);

// pumpMessages while no cancel is requested, then the percent of done lines.
void reportLines(const ReceptionPage& page, DWORD receivedLines);

// Writes count bytes at offset; 66 on a failed seek or a short write.
ResultCode writeAt(ReceptionPage& page, DWORD offset, const BYTE* bytes, DWORD count);

// The line that ends the page on the earlier generation.
bool endsPageLine(const ReceptionPage& page, BYTE status);

ResultCode receiveRows(LPCSTR path, const BYTE* params);
ResultCode receiveRowsSplit(LPCSTR path, const BYTE* params);
ResultCode receiveRawLines(LPCSTR path, const BYTE* params);

#endif
