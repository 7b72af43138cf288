/*
 * The library's exported entry points, with C linkage and the upper-case
 * names the hosts look up (their ordinals are in the export table).
 */
#ifndef DRIVER_CORE_EXPORTS_H
#define DRIVER_CORE_EXPORTS_H

#include "platform.h"

extern "C" {
EXPORT HGLOBAL GETSCANNERINFO(void);
EXPORT int16_t WEP(int16_t exitCode);
EXPORT WORD SETSCANNERPARMS(HGLOBAL params, HWND owner);
EXPORT HGLOBAL GETSCANNERPARMS(WORD which);
EXPORT WORD GETIMAGE(LPCSTR path, HWND window, WORD nextPage);

/* Window procedures of the classes the library registers. */
EXPORT LRESULT IMAGEWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
EXPORT LRESULT HRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
EXPORT LRESULT VRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* Dialog procedures of the setup dialog and (option-unit generation only) the Options dialog. */
EXPORT BOOL SCANSETUPDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
EXPORT BOOL OPTIONDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

/* The start routine the loader calls. */
BOOL libraryStart(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);

#endif
