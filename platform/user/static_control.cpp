/*
 * Static controls: left, centred and right-aligned texts, the black, grey
 * and white rectangles and frames, and the message box icons.  They take no
 * input; a text's "&" marks its mnemonic unless the style says SS_NOPREFIX.
 * A text is drawn in the parent's colours; the shapes and icons keep theirs.
 */
#include "control.h"
#include "platform/gdi.h"

namespace platform {
namespace user {
namespace {

DWORD kindOf(const Window& w) { return w.style & SS_TYPEMASK; }

COLORREF shadeOf(DWORD kind) {
    switch (kind) {
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return GetSysColor(COLOR_BTNSHADOW);
    case SS_WHITERECT:
    case SS_WHITEFRAME: return GetSysColor(COLOR_WINDOW);
    default: return GetSysColor(COLOR_WINDOWFRAME);
    }
}

void paintText(HDC dc, const Window& w, const RECT& r, const ControlColours& colours) {
    DWORD kind = kindOf(w);
    TextAlign align = kind == SS_CENTER ? TextAlign::Centre : kind == SS_RIGHT ? TextAlign::Right : TextAlign::Left;
    // the class background is the control's own paper; a parent's brush replaces it
    if (colours.paper) fillPaper(dc, r, colours, 0);
    RECT line{r.left, r.top, r.right, static_cast<int16_t>(r.top + 16)};
    drawPrefixedTextIn(dc, line, w.text, align, colours.ink, (w.style & SS_NOPREFIX) == 0);
}

struct Static : Control {
    UINT colourKind() const override { return CTLCOLOR_STATIC; }
    LRESULT dialogCode(const Window&) const override { return DLGC_STATIC; }
    bool handle(HWND, Window&, UINT message, WPARAM, LPARAM, LRESULT* answer) override {
        if (message != WM_NCHITTEST) return false;
        *answer = HTTRANSPARENT;
        return true;
    }
    void paint(HWND, HDC dc, Window& w, const RECT& client, const ControlColours& colours) override {
        DWORD kind = kindOf(w);
        if (kind == SS_BLACKRECT || kind == SS_GRAYRECT || kind == SS_WHITERECT)
            fillSolid(dc, client, shadeOf(kind));
        else if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME)
            frameSolid(dc, client, shadeOf(kind));
        else if (kind == SS_ICON)
            drawSystemIcon(dc, 0, 0, w.text);
        else
            paintText(dc, w, client, colours);
    }
};

}   // namespace

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<Static>(hwnd, message, wParam, lParam);
}

}   // namespace user
}   // namespace platform
