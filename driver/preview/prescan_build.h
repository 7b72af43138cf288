/*
 * The last step of the prescan: the raw slots of the pixel area become the
 * picture's bottom-up rows, in place.
 */
#ifndef DRIVER_PREVIEW_PRESCAN_BUILD_H
#define DRIVER_PREVIEW_PRESCAN_BUILD_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

// 0 when every row is built; 162 when a buffer or the picture cannot be
// had, 129 on cancel.  For 256 colours the palette and the colour block
// (as index cache) give each pixel its index; the other types ignore them.
ResultCode buildPreviewPixels(PageRecord& page, HGLOBAL picture, HPALETTE palette, HLOCAL colourBlock);
ResultCode buildPreviewPixels(const BYTE* params, HGLOBAL picture, HPALETTE palette, HLOCAL colourBlock);

#endif
