/*
 * The prescan.  Not part of the library yet: no picture is made.
 */
#include "prescan.h"

HGLOBAL prescan(const BYTE* previewParams, HWND setupDialog) { return 0; }
