/*
 * The rulers beside the preview control: the window procedures of the
 * classes "hRuler" and "vRuler".
 */
#ifndef DRIVER_PREVIEW_RULERS_H
#define DRIVER_PREVIEW_RULERS_H

#include "platform.h"

extern "C" EXPORT LRESULT HRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" EXPORT LRESULT VRULERWNDFN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
