/*
 * A top-level window of the test host, of a class registered once per name
 * with the host's instance: the owner or host window the driver's and the
 * converter's calls are given.
 */
#ifndef TESTS_TEST_WINDOW_H
#define TESTS_TEST_WINDOW_H

#include <set>
#include <string>

#include "platform.h"

inline HWND createTestWindow(const char* className, const char* title, DWORD style, int16_t x, int16_t y, int16_t width,
                             int16_t height, WNDPROC procedure = DefWindowProc) {
    static std::set<std::string> registered;
    if (registered.insert(className).second) {
        WNDCLASS c = {};
        c.lpfnWndProc = procedure;
        c.hInstance = GetModuleHandle(NULL);
        c.lpszClassName = className;
        RegisterClass(&c);
    }
    return CreateWindow(className, title, style, x, y, width, height, 0, 0, GetModuleHandle(NULL), NULL);
}

#endif
