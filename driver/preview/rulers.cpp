/*
 * The rulers' window procedures.  Until their painting exists, every
 * message takes the platform's default handling.
 */
#include "core/exports.h"

extern "C" LRESULT HRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

extern "C" LRESULT VRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}
