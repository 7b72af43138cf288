/*
 * The text a message box shows: its static controls' texts, one line each,
 * as a user reads them.
 */
#ifndef TESTS_MESSAGE_BOX_TEXT_H
#define TESTS_MESSAGE_BOX_TEXT_H

#include <string>

#include "platform_testing.h"

inline std::string messageBoxText(HWND box) {
    std::string text;
    HANDLE all[256];
    DWORD count = PlatformListWindows(all, 256);
    for (DWORD i = 0; i < count && i < 256; i++) {
        if (GetParent(all[i]) != box || lstrcmpi(PlatformWindowClass(all[i]), "static") != 0) continue;
        char part[256] = "";
        GetWindowText(all[i], part, sizeof part);
        text += part;
        text += '\n';
    }
    return text;
}

#endif
