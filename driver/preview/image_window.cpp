/*
 * The preview control's window procedure.  Until its painting and mouse
 * handling exist, every message takes the platform's default handling.
 */
#include "core/exports.h"

extern "C" LRESULT IMAGEWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}
