/*
 * A window of the host, never shown: the owner of the driver's dialogs, or
 * the window a module reports its progress to.  Its class is registered for
 * as long as the window lives.
 */
#ifndef HOST_SESSION_HOST_WINDOW_H
#define HOST_SESSION_HOST_WINDOW_H

#include "platform.h"

namespace host {

class HostWindow {
public:
    explicit HostWindow(const char* className = "KdScanHost", WNDPROC procedure = DefWindowProc,
                        DWORD style = WS_OVERLAPPED)
        : className_(className) {
        WNDCLASS description = {};
        description.lpfnWndProc = procedure;
        description.hInstance = static_cast<HINSTANCE>(kdModuleDataSegment);
        description.lpszClassName = className;
        registered_ = RegisterClass(&description) != 0;
        if (registered_)
            window_ = CreateWindow(className, "kdscan", style, 0, 0, 320, 200, 0, 0, description.hInstance, NULL);
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
        if (registered_) UnregisterClass(className_, static_cast<HINSTANCE>(kdModuleDataSegment));
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND handle() const { return window_; }

private:
    const char* className_;
    bool registered_ = false;
    HWND window_ = 0;
};

}   // namespace host

#endif
