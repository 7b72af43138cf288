/*
 * The library's exported entry points for the host, with C linkage and the
 * upper-case names the hosts look up (their ordinals are in the export
 * table).  The window and dialog procedures are declared by the rooms that
 * own them, and gathered here for the export table and the classes.
 */
#ifndef DRIVER_EXPORTS_EXPORTS_H
#define DRIVER_EXPORTS_EXPORTS_H

#include "page/progress_panel.h"
#include "platform.h"
#include "preview/image_window.h"
#include "preview/rulers.h"
#include "scan/page_scan.h"
#include "setup/options_dialog.h"
#include "setup/setup_dialog.h"

extern "C" {
EXPORT HGLOBAL GETSCANNERINFO(void);
EXPORT int16_t WEP(int16_t exitCode);
EXPORT WORD SETSCANNERPARMS(HGLOBAL params, HWND owner);
EXPORT HGLOBAL GETSCANNERPARMS(WORD which);
EXPORT WORD GETIMAGE(LPCSTR path, HWND window, WORD nextPage);
}

/* The start routine the loader calls. */
BOOL libraryStart(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);

#endif
