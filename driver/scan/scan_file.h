/*
 * The scan file: a device-independent bitmap file that carries, between its
 * colour table and its pixel rows, a copy of the 64-byte parameter block the
 * page was scanned with.  Building the headers, writing the start of the
 * file and rewriting its colour table.
 */
#ifndef DRIVER_SCAN_SCAN_FILE_H
#define DRIVER_SCAN_SCAN_FILE_H

#include "core/result_codes.h"
#include "page/page_record.h"
#include "platform/types.h"

enum { FileHeaderSize = 14, ParamsCopySize = 64 };

/* The information block: header and colour table in one movable,
   zero-filled global block; 0 when memory is unavailable. */
HGLOBAL buildBitmapInfo(const BYTE* params);
/* The 40-byte information header of an image of the parameters' area and
   resolutions, with this bit count and used-colour count. */
void writeInfoHeader(const BYTE* params, WORD bitCount, DWORD colourCount, BYTE* info);
/* Writes the colour table for the parameters' type; false when the header size is not 40. */
bool fillColourTable(const BYTE* params, BYTE* info);
/* Creates the page's scan file (it stays open in the record) and writes
   everything up to the pixel rows. */
ResultCode writeScanFileHeader(PageRecord& page, LPCSTR path, HGLOBAL info, const BYTE* params);
/* The same for a file that is closed again when the header is written. */
ResultCode writeScanFileHeader(LPCSTR path, HGLOBAL info, const BYTE* params);
/* Overwrites the colour table of the page's file in place, from a locked information block. */
ResultCode rewriteColourTable(PageRecord& page, const BYTE* info);
/* The same for an existing scan file by its path (66 when it cannot be opened). */
ResultCode rewriteColourTable(LPCSTR path, const BYTE* info);

#endif
