/*
 * A small module for the window system's unload tests: it registers a class,
 * makes windows of it, loads its own cursor and sets a message hook, all with
 * its own instance, so that unloading it must take every one of them away.
 */
#include "platform.h"

namespace {

HINSTANCE moduleInstance = 0;
int16_t hookCalls = 0;
HHOOK hook = 0;

BOOL start(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR) {
    kdModuleDataSegment = dataSegment;
    moduleInstance = instance;
    return LocalInit(dataSegment, 0, heapSize);
}

LRESULT panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT countingHook(int16_t code, WPARAM wParam, LPARAM lParam) {
    hookCalls++;
    return CallNextHookEx(hook, code, wParam, lParam);
}

const BYTE cursorAnd[32 * 4] = {0};
const BYTE cursorXor[32 * 4] = {0};
const CursorResource cursors[] = {{"HandCursor", 32, 32, 8, 0, cursorAnd, cursorXor}};
const ResourceTable resources = {0, nullptr, 0, nullptr, 1, cursors};

}   // namespace

extern "C" {

EXPORT int16_t WEP(int16_t) { return 1; }

EXPORT ATOM REGISTERPANEL(void) {
    WNDCLASS c = {};
    c.lpfnWndProc = panelProc;
    c.hInstance = moduleInstance;
    c.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    c.lpszClassName = "UnloadPanel";
    return RegisterClass(&c);
}

// A panel: a child of parent when there is one, a top-level window otherwise.
EXPORT HWND MAKEPANEL(HWND parent) {
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    return CreateWindow("UnloadPanel", "panel", style, 4, 4, 40, 30, parent, 1, moduleInstance, nullptr);
}

EXPORT HCURSOR LOADHAND(void) { return LoadCursor(moduleInstance, "HandCursor"); }

EXPORT int16_t* SETHOOK(void) {
    hook = SetWindowsHookEx(WH_GETMESSAGE, countingHook, moduleInstance, 0);
    return hook ? &hookCalls : nullptr;
}
}

namespace {

const ModuleExport exports[] = {
    {1, "WEP", reinterpret_cast<FARPROC>(WEP)},
    {2, "REGISTERPANEL", reinterpret_cast<FARPROC>(REGISTERPANEL)},
    {3, "MAKEPANEL", reinterpret_cast<FARPROC>(MAKEPANEL)},
    {4, "LOADHAND", reinterpret_cast<FARPROC>(LOADHAND)},
    {5, "SETHOOK", reinterpret_cast<FARPROC>(SETHOOK)},
};

}   // namespace

extern "C" EXPORT const ModuleDescriptor kdModuleDescriptor = {
    MODULE_DESCRIPTOR_VERSION, "UTEST", "window system unload test module", start, 5, exports, &resources, 2048, 0,
};
