/*
 * What every standard control does alike, written once: the focus and its
 * notifications, enabling, the font, the colours the parent chooses, the
 * paint's frame and the notifications to the parent.  Each kind's file
 * keeps what makes it that control (control.h).
 */
#include "control.h"
#include "platform/gdi.h"

namespace platform {
namespace user {

// SendMessage returns only after the parent has handled the code, and the parent may change or
// destroy the control meanwhile. Callers must look up the control again before using it. The id
// goes in wParam, the handle and code in the low and high words of lParam. A window without a
// living parent sends nothing.
void notifyParent(HWND control, WORD code) {
    Window* w = findWindow(control);
    if (!w || !isChildWindow(*w) || !findWindow(w->parent)) return;
    SendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(control, code));
}

void fillPaper(HDC dc, const RECT& rect, const ControlColours& colours, COLORREF own) {
    if (colours.paper && dc)
        FillRect(dc, &rect, colours.paper);
    else
        fillSolid(dc, rect, own);
}

namespace {

// The parent is asked with the paint's context holding the control's own
// text colour; what it leaves there is the ink, and its answer the paper.
// A disabled control's text stays grey, whatever the parent chose.
ControlColours askParent(HWND hwnd, const Window& w, const Control& control, HDC dc) {
    ControlColours colours;
    colours.enabled = IsWindowEnabled(hwnd) != 0;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (isChildWindow(w) && findWindow(w.parent))
        colours.paper =
            static_cast<HBRUSH>(SendMessage(w.parent, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, control.colourKind())));
    colours.ink = colours.enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    return colours;
}

// The control's font is in the context before the parent is asked, as its
// text will be drawn in it.
void paintControl(HWND hwnd, Control& control) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Window* w = findWindow(hwnd);
    if (dc && w) {
        HGDIOBJ systemFont = control.font ? SelectObject(dc, control.font) : 0;
        ControlColours colours = askParent(hwnd, *w, control, dc);
        if ((w = findWindow(hwnd))) {   // the parent's answer may have destroyed it
            RECT client;
            GetClientRect(hwnd, &client);
            control.paint(hwnd, dc, *w, client, colours);
        }
        if (systemFont) SelectObject(dc, systemFont);
    }
    EndPaint(hwnd, &ps);
}

void focusMoved(HWND hwnd, Window& w, Control& control, bool gained) {
    control.focused = gained;
    control.focusChanged(hwnd, w, gained);
    if (!findWindow(hwnd)) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (WORD code = control.focusNotification(gained)) notifyParent(hwnd, code);
}

}   // namespace

LRESULT runControl(HWND hwnd, Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    LRESULT answer = 0;
    if (control.handle(hwnd, *w, message, wParam, lParam, &answer)) return answer;
    switch (message) {
    case WM_GETDLGCODE: return control.dialogCode(*w);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: focusMoved(hwnd, *w, control, message == WM_SETFOCUS); return 0;
    case WM_ENABLE:
        control.enableChanged(hwnd, *w, wParam != 0);
        if (findWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        control.font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return control.font;
    case WM_PAINT: paintControl(hwnd, control); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}   // namespace user
}   // namespace platform
