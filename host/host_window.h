/*
 * The host window the driver's dialogs belong to (their owner).
 */
#ifndef HOST_HOST_WINDOW_H
#define HOST_HOST_WINDOW_H

#include "platform.h"

namespace host {

// The host window the driver's dialogs belong to; never shown.
class HostWindow {
public:
    HostWindow() {
        WNDCLASS description = {};
        description.lpfnWndProc = DefWindowProc;
        description.hInstance = static_cast<HINSTANCE>(kdModuleDataSegment);
        description.lpszClassName = ClassName;
        registered_ = RegisterClass(&description) != 0;
        if (registered_)
            window_ = CreateWindow(ClassName, "kdscan", WS_OVERLAPPED, 0, 0, 320, 200, 0, 0, description.hInstance, NULL);
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
        if (registered_) UnregisterClass(ClassName, static_cast<HINSTANCE>(kdModuleDataSegment));
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND handle() const { return window_; }

private:
    static constexpr const char* ClassName = "KdScanHost";
    bool registered_ = false;
    HWND window_ = 0;
};

}  // namespace host

#endif
