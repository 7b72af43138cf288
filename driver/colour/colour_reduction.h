/*
 * The reduction pass: the raw colour lines behind the image area become
 * the file's pixel rows, and the file is cut back to the length in its
 * header.  Page-sequential colour of every type, and line-sequential
 * 256 colours.
 */
#ifndef DRIVER_COLOUR_COLOUR_REDUCTION_H
#define DRIVER_COLOUR_COLOUR_REDUCTION_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

// Over the page's open file, in a page scan.
ResultCode reducePageSequential(PageRecord& page, HGLOBAL info, HPALETTE palette);
ResultCode reduceLineSequential(PageRecord& page, HGLOBAL info, HPALETTE palette);

// The same for a scan file by its path (opened for reading and writing
// with exclusive sharing, 65 when it cannot be).
// info is the information block (header and colour table); the palette is
// used for 256 colours only.  The near variant when a row and its three
// lines fit the local heap, else the split one (option-unit generation).
ResultCode reducePageSequential(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette);
// Everything in one local block.
ResultCode reducePageSequentialNear(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette);
// The three lines' chunk areas local, the row area in global memory.
ResultCode reducePageSequentialSplit(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette);
ResultCode reduceLineSequential(LPCSTR path, const BYTE* params, HGLOBAL info, HPALETTE palette);

#endif
