/*
 * Single-line edit controls: typing, Backspace and Delete, caret movement
 * with Shift extending the selection, selection by mouse, a length limit.
 * Every change of the text, the program's own WM_SETTEXT included, sends
 * EN_UPDATE, is drawn at once and then sends EN_CHANGE; gaining and losing
 * the focus send EN_SETFOCUS and EN_KILLFOCUS.  The text itself is the
 * window text.
 */
#include <algorithm>

#include "control.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace platform {
namespace user {
namespace {

struct Edit : Control {
    size_t anchor = 0;   // the fixed end of the selection
    size_t caret = 0;    // the moving end, where the caret is
    size_t limit = 30000;
    bool selecting = false;

    UINT colourKind() const override { return CTLCOLOR_EDIT; }
    LRESULT dialogCode(const Window&) const override { return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS; }
    WORD focusNotification(bool gained) const override { return gained ? EN_SETFOCUS : EN_KILLFOCUS; }
    bool handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) override;
    void paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) override;
};

constexpr int TextMargin = 2;
constexpr int CellWidth = 8;

size_t selectionStart(const Edit& s) { return std::min(s.anchor, s.caret); }
size_t selectionEnd(const Edit& s) { return std::max(s.anchor, s.caret); }

// The new text is shown at once, between EN_UPDATE and EN_CHANGE as on the
// old platform: a program that sets an edit's text inside a loop of its own
// (a drag that rewrites a size) shows it without waiting for the paint.
void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_UPDATE);
    if (!findWindow(hwnd)) return;
    UpdateWindow(hwnd);
    if (findWindow(hwnd)) notifyParent(hwnd, EN_CHANGE);
}

void applyCase(const Window& w, std::string& text) {
    for (char& c : text) {
        if ((w.style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((w.style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// Replaces the selection with the text, within the limit; false when nothing changed.
bool replaceSelection(HWND hwnd, Window& w, Edit& s, std::string text) {
    applyCase(w, text);
    size_t start = selectionStart(s), end = selectionEnd(s);
    size_t room = s.limit - std::min(s.limit, w.text.size() - (end - start));
    if (text.size() > room) {
        text.resize(room);
        notifyParent(hwnd, EN_MAXTEXT);
        if (!findWindow(hwnd)) return false;
    }
    if (text.empty() && start == end) return false;
    w.text.replace(start, end - start, text);
    s.anchor = s.caret = start + text.size();
    return true;
}

// The character boundary before or after a position, stepping over double-byte pairs.
size_t previousBoundary(const std::string& text, size_t at) {
    size_t i = 0, last = 0;
    while (i < at) {
        last = i;
        i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return last;
}

size_t nextBoundary(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    return std::min(text.size(), at + (IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1));
}

void moveCaret(HWND hwnd, Edit& s, size_t to, bool extend) {
    s.caret = to;
    if (!extend) s.anchor = to;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void keyDown(HWND hwnd, Window& w, Edit& s, WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool readOnly = (w.style & ES_READONLY) != 0;
    switch (key) {
    case VK_LEFT: moveCaret(hwnd, s, s.caret > 0 ? previousBoundary(w.text, s.caret) : 0, shift); break;
    case VK_RIGHT: moveCaret(hwnd, s, nextBoundary(w.text, s.caret), shift); break;
    case VK_HOME: moveCaret(hwnd, s, 0, shift); break;
    case VK_END: moveCaret(hwnd, s, w.text.size(), shift); break;
    case VK_BACK:
    case VK_DELETE:
        if (readOnly) break;
        if (s.anchor == s.caret) {
            if (key == VK_BACK && s.caret > 0) s.anchor = previousBoundary(w.text, s.caret);
            if (key == VK_DELETE) s.anchor = nextBoundary(w.text, s.caret);
        }
        if (replaceSelection(hwnd, w, s, std::string())) changed(hwnd);
        break;
    default: break;
    }
}

void typeChar(HWND hwnd, Window& w, Edit& s, WPARAM ch) {
    if (ch < 0x20 || ch == 0x7F) return;   // control characters come as keys
    if (w.style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (replaceSelection(hwnd, w, s, std::string(1, static_cast<char>(ch)))) changed(hwnd);
}

size_t positionAt(const Window& w, LPARAM lParam) {
    int x = static_cast<int16_t>(LOWORD(lParam)) - TextMargin;
    size_t at = x <= 0 ? 0 : static_cast<size_t>((x + CellWidth / 2) / CellWidth);
    at = std::min(at, w.text.size());
    // never between the bytes of a double-byte character
    size_t boundary = previousBoundary(w.text, at + 1 <= w.text.size() ? at + 1 : at);
    return at < w.text.size() && boundary != at ? boundary : at;
}

void Edit::paint(HWND, HDC dc, Window& w, const RECT& r, const ControlColours& colours) {
    fillPaper(dc, r, colours, GetSysColor(colours.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // WS_BORDER is the frame around the client area, drawn with the window's frame
    std::string shown = (w.style & ES_PASSWORD) ? std::string(w.text.size(), '*') : w.text;
    RECT line{static_cast<int16_t>(r.left + TextMargin), r.top, r.right, r.bottom};
    size_t start = selectionStart(*this), end = selectionEnd(*this);
    if (focused && start != end) {
        RECT sel{static_cast<int16_t>(line.left + start * CellWidth), static_cast<int16_t>(r.top + 1),
                 static_cast<int16_t>(line.left + end * CellWidth), static_cast<int16_t>(r.bottom - 1)};
        fillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
    }
    drawTextIn(dc, line, shown, TextAlign::Left, colours.ink);
    if (focused && start != end && end <= shown.size()) {
        RECT selected{static_cast<int16_t>(line.left + start * CellWidth), line.top, line.right, line.bottom};
        drawTextIn(dc, selected, shown.substr(start, end - start), TextAlign::Left, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (focused) {
        int x = line.left + static_cast<int>(caret) * CellWidth;
        RECT mark{static_cast<int16_t>(x), static_cast<int16_t>(r.top + 2), static_cast<int16_t>(x + 1),
                  static_cast<int16_t>(r.bottom - 2)};
        fillSolid(dc, mark, GetSysColor(COLOR_WINDOWTEXT));
    }
}

bool Edit::handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    switch (message) {
    case WM_SETTEXT: {
        const char* text = static_cast<const char*>(LParamToPointer(lParam));
        w.text = text ? text : "";
        if (w.text.size() > limit) w.text.resize(limit);
        anchor = caret = 0;
        changed(hwnd);
        *answer = TRUE;
        return true;
    }
    case WM_CHAR: typeChar(hwnd, w, *this, wParam); return true;
    case WM_KEYDOWN: keyDown(hwnd, w, *this, wParam); return true;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (!findWindow(hwnd)) return true;
        SetCapture(hwnd);
        selecting = true;
        moveCaret(hwnd, *this, positionAt(w, lParam), (wParam & MK_SHIFT) != 0);
        return true;
    case WM_MOUSEMOVE:
        if (selecting) moveCaret(hwnd, *this, positionAt(w, lParam), true);
        return true;
    case WM_LBUTTONUP:
        if (selecting) {
            selecting = false;
            ReleaseCapture();
        }
        return true;
    case EM_GETSEL: *answer = MAKELONG(selectionStart(*this), selectionEnd(*this)); return true;
    case EM_SETSEL: {
        // lParam: start in the low word, end in the high word; an end of 0xFFFF (-1) means the end of the text
        size_t size = w.text.size();
        anchor = std::min<size_t>(LOWORD(lParam), size);
        caret = HIWORD(lParam) == 0xFFFF ? size : std::min<size_t>(HIWORD(lParam), size);
        InvalidateRect(hwnd, nullptr, FALSE);
        *answer = TRUE;
        return true;
    }
    case EM_LIMITTEXT: limit = wParam == 0 ? 30000 : wParam; return true;
    default: return false;
    }
}

}   // namespace

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<Edit>(hwnd, message, wParam, lParam);
}

}   // namespace user
}   // namespace platform
