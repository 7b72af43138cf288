/*
 * The page scan behind GETIMAGE: the next-page prompt, the settings, the
 * unit check, the progress panel, the file, reception, eject and the colour
 * passes, and a clean-up that leaves no file behind on any failure.
 */
#ifndef DRIVER_SCAN_PAGE_SCAN_H
#define DRIVER_SCAN_PAGE_SCAN_H

#include "core/result_codes.h"
#include "platform.h"

// params is the locked current block.
ResultCode runPageScan(LPCSTR path, HWND host, WORD nextPage, const BYTE* params);

extern "C" EXPORT BOOL MANUALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
