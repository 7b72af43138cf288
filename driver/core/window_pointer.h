/*
 * The address of what a window owns, kept in two long words of the
 * window's extra bytes: the platform's windows carry their own state this
 * way (it offers no window properties, and a long word is narrower than an
 * address on this host).
 */
#ifndef DRIVER_CORE_WINDOW_POINTER_H
#define DRIVER_CORE_WINDOW_POINTER_H

#include "platform.h"

enum { WindowPointerBytes = 8 };

// offset .. offset + 7 of the window's extra bytes; a window with fewer
// extra bytes keeps nothing and gives null back.
void putWindowPointer(HWND window, int16_t offset, const void* pointer);
void* windowPointer(HWND window, int16_t offset);

#endif
