/*
 * The default handling behind every window procedure: text, painting, the
 * frame (WM_NCPAINT) and background, closing, cursor choice and activation.
 */
#include <cstring>

#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

LRESULT copyText(const Window& w, WPARAM size, LPARAM lParam) {
    char* buffer = static_cast<char*>(LParamToPointer(lParam));
    if (!buffer || size == 0) return 0;
    size_t count = std::min<size_t>(w.text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, w.text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

LRESULT eraseBackground(HWND hwnd, const Window& w, HDC dc) {
    bool deleteAfter = false;
    HBRUSH brush = backgroundBrush(w.windowClass.description.hbrBackground, &deleteAfter);
    if (!brush) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    if (deleteAfter) DeleteObject(brush);
    return 1;
}

// The parent is asked first, with the same hit code and mouse message, and
// may set a cursor of its own; otherwise the class cursor shows.
LRESULT chooseCursor(HWND hwnd, const Window& w, LPARAM lParam) {
    if (isChildWindow(w) && findWindow(w.parent) && SendMessage(w.parent, WM_SETCURSOR, hwnd, lParam)) return TRUE;
    if (!w.windowClass.description.hCursor) return FALSE;
    SetCursor(w.windowClass.description.hCursor);
    return TRUE;
}

}   // namespace

HBRUSH backgroundBrush(HBRUSH classBackground, bool* deleteAfter) {
    *deleteAfter = false;
    if (classBackground == 0) return 0;
    if (classBackground <= COLOR_BTNTEXT + 1) {
        *deleteAfter = true;
        return CreateSolidBrush(GetSysColor(static_cast<int16_t>(classBackground - 1)));
    }
    return classBackground;
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        const char* text = static_cast<const char*>(LParamToPointer(lParam));
        w->text = text ? text : "";
        // a window with a caption shows its text there, others in their client area
        if (frameOf(*w).caption) {
            w->needsFrame = true;
            paintFrameIfNeeded(hwnd);
        } else {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    }
    case WM_GETTEXT: return copyText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return eraseBackground(hwnd, *w, static_cast<HDC>(wParam));
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETCURSOR: return chooseCursor(hwnd, *w, lParam);
    case WM_ACTIVATE:
        if (wParam != 0 && !isDescendant(hwnd, GetFocus())) SetFocus(hwnd);
        return 0;
    case WM_NCPAINT: paintWindowFrame(hwnd); return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTHSCROLL || wParam == HTVSCROLL)
            trackWindowScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, static_cast<int16_t>(LOWORD(lParam)),
                                 static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_NCHITTEST: return HTCLIENT;
    default: return 0;
    }
}
