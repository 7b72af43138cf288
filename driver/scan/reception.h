/*
 * Image reception: one page of image data from the scanner into the scan
 * file, as finished rows (monochrome, grey, line-sequential 8, 64 and full
 * colour) or as raw colour lines behind the image area for the colour
 * passes (page-sequential colour and 256 colours).
 */
#ifndef DRIVER_SCAN_RECEPTION_H
#define DRIVER_SCAN_RECEPTION_H

#include "link/result_codes.h"
#include "platform/types.h"

// The file holds its header and nothing more; params is the current block.
ResultCode receiveImage(LPCSTR path, const BYTE* params);

#endif
