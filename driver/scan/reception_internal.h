/*
 * What reception's strategies share: the page being received with its
 * open device, the opening steps, and the progress of received lines.
 */
#ifndef DRIVER_SCAN_RECEPTION_INTERNAL_H
#define DRIVER_SCAN_RECEPTION_INTERNAL_H

#include "link/device_channel.h"
#include "page/page_record.h"
#include "page/transfer_pump.h"

// The plan of the exchange for this page: blocks of linesPerBlock lines on
// the option-unit generation, single lines on the earlier one.
TransferPlan transferPlanFor(const ScanGeometry& geometry, BYTE linesPerBlock);

// pumpMessages while no cancel is requested, then the percent of done lines.
void reportLines(PageRecord& page, DWORD receivedLines);

// Where the file comes from: the page's own open file (no path), or the
// path of a scan file to open once the buffers are had.
struct ReceptionOpening {
    LPCSTR path;
};

// The strategies; each obtains its buffers, opens the file and the device
// (openReception) and runs the pump.
ResultCode receiveRows(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening, bool split);
ResultCode receiveRawLines(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening);

// The file (65 when it cannot be opened, positioned at its end, or reach
// extent bytes beyond it), then the device (33, 34).
ResultCode openReception(PageRecord& page, OpenChannel& channel, const ReceptionOpening& opening, DWORD extent);

#endif
