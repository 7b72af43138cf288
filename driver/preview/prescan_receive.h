/*
 * The prescan's image-transfer exchange: the scanner's lines go straight
 * into the raw slots of the preview picture's pixel area.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_RECEIVE_H
#define DRIVER_PREVIEW_PRESCAN_RECEIVE_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

// The option-unit generation asks for blocks of this many lines.
enum { PrescanLinesPerBlock = 12 };

// 0 once every line of the page is in its slot.  162 without a picture or
// buffer, 33/34 for the device, 17/2 for the link, 129 for a cancel the
// scanner acknowledged.  A block or line the picture cannot hold (longer
// lines, more lines than the block size asked for, more lines than slots)
// is refused with 17.
ResultCode receivePrescan(HGLOBAL picture, PageRecord& page);
// The same for a record made here from the preview parameters.
ResultCode receivePrescan(HGLOBAL picture, const BYTE* params);

#endif
