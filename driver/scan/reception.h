/*
 * Image reception: one page of image data from the scanner into the scan
 * file, as finished rows (monochrome, grey, line-sequential 8, 64 and full
 * colour) or as raw colour lines behind the image area for the colour
 * passes (page-sequential colour and 256 colours).
 */
#ifndef DRIVER_SCAN_RECEPTION_H
#define DRIVER_SCAN_RECEPTION_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

// Into the page's open scan file, which holds its header and nothing more.
ResultCode receiveImage(PageRecord& page);

// The same for a scan file by its path, opened for writing with exclusive
// sharing once the buffers are had; params is the current block.  Without
// a panel the reception pumps messages, shows nothing and is not cancelled.
ResultCode receiveImage(LPCSTR path, const BYTE* params, ProgressPanel* panel = nullptr);

#endif
