/*
 * Static controls: left, centred and right-aligned texts, the black, grey
 * and white rectangles and frames, and the message box icons.  They take no
 * input; a text's "&" marks its mnemonic unless the style says SS_NOPREFIX.
 */
#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

COLORREF shadeOf(DWORD kind) {
    switch (kind) {
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return GetSysColor(COLOR_BTNSHADOW);
    case SS_WHITERECT:
    case SS_WHITEFRAME: return GetSysColor(COLOR_WINDOW);
    default: return GetSysColor(COLOR_WINDOWFRAME);
    }
}

void paint(HWND hwnd) {
    Window* w = findWindow(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w) {
        RECT r;
        GetClientRect(hwnd, &r);
        DWORD kind = w->style & 0x0F;
        bool enabled = IsWindowEnabled(hwnd) != 0;
        if (kind == SS_BLACKRECT || kind == SS_GRAYRECT || kind == SS_WHITERECT) {
            fillSolid(dc, r, shadeOf(kind));
        } else if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME) {
            frameSolid(dc, r, shadeOf(kind));
        } else if (kind == SS_ICON) {
            drawSystemIcon(dc, 0, 0, w->text);
        } else {
            TextAlign align = kind == SS_CENTER  ? TextAlign::Centre
                              : kind == SS_RIGHT ? TextAlign::Right
                                                 : TextAlign::Left;
            RECT line{r.left, r.top, r.right, static_cast<int16_t>(r.top + 16)};
            drawPrefixedText(dc, line, w->text, align, enabled, (w->style & SS_NOPREFIX) == 0);
        }
    }
    EndPaint(hwnd, &ps);
}

}   // namespace

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}   // namespace user
}   // namespace platform
