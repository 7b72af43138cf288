/*
 * System colours: the plain grey-and-white scheme the controls and dialogs
 * paint with.  A class background given as index + 1 resolves through here.
 */
#include "platform/user.h"

extern "C" COLORREF GetSysColor(int16_t index) {
    static const COLORREF colours[] = {
        RGB(192, 192, 192),   // COLOR_SCROLLBAR
        RGB(0, 128, 128),     // COLOR_BACKGROUND
        RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),   // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),   // COLOR_MENU
        RGB(255, 255, 255),   // COLOR_WINDOW
        RGB(0, 0, 0),         // COLOR_WINDOWFRAME
        RGB(0, 0, 0),         // COLOR_MENUTEXT
        RGB(0, 0, 0),         // COLOR_WINDOWTEXT
        RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),   // COLOR_APPWORKSPACE
        RGB(0, 0, 128),       // COLOR_HIGHLIGHT
        RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),   // COLOR_BTNFACE
        RGB(128, 128, 128),   // COLOR_BTNSHADOW
        RGB(128, 128, 128),   // COLOR_GRAYTEXT
        RGB(0, 0, 0),         // COLOR_BTNTEXT
    };
    if (index < 0 || index >= static_cast<int16_t>(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}
