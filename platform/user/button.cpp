/*
 * Buttons: push and default push buttons, check boxes (plain and automatic,
 * two and three states), radio buttons (plain and automatic) and group
 * boxes.  A click is a press and a release inside the button, with the
 * mouse captured between them, or Space pressed and released while it has
 * the focus; it changes an automatic button's check and then sends
 * BN_CLICKED to the parent.
 */
#include <strings.h>

#include "control.h"
#include "platform/gdi.h"

namespace platform {
namespace user {
namespace {

DWORD kindOf(const Window& w) { return w.style & BS_TYPEMASK; }

bool isPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool isRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheckBox(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

LRESULT dialogCodeOf(DWORD kind) {
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (isRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

// The other automatic radio buttons of this one's group (from its WS_GROUP
// control to the next) lose their check, hidden and disabled ones included.
void uncheckGroupSiblings(HWND hwnd) {
    Window* w = findWindow(hwnd);
    Window* parent = w ? findWindow(w->parent) : nullptr;
    if (!parent) return;
    std::vector<HWND> siblings = parent->children;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != hwnd) ++at;
    if (at == siblings.size()) return;
    size_t first = at;
    while (first > 0 && !(findWindow(siblings[first])->style & WS_GROUP)) --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        Window* o = findWindow(siblings[i]);
        if (!o) continue;
        if (i > at && (o->style & WS_GROUP)) break;
        if (siblings[i] != hwnd && strcasecmp(o->windowClass.name.c_str(), "button") == 0 &&
            kindOf(*o) == BS_AUTORADIOBUTTON)
            SendMessage(siblings[i], BM_SETCHECK, 0, 0);
    }
}

// A button's state, and the messages that make it a button.
struct Button : Control {
    UINT check = 0;
    bool pressed = false;
    bool tracking = false;

    UINT colourKind() const override { return CTLCOLOR_BTN; }
    LRESULT dialogCode(const Window& w) const override { return dialogCodeOf(kindOf(w)); }
    void focusChanged(HWND hwnd, Window& w, bool gained) override;
    bool handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) override;
    void paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) override;
};

}   // namespace

void clickButton(HWND hwnd) {
    Window* w = findWindow(hwnd);
    Button* s = controlState<Button>(hwnd);
    if (!w || !s) return;
    DWORD kind = kindOf(*w);
    if (kind == BS_AUTOCHECKBOX) SendMessage(hwnd, BM_SETCHECK, s->check ? 0 : 1, 0);
    if (kind == BS_AUTO3STATE) SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
    if (kind == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        uncheckGroupSiblings(hwnd);
    }
    notifyParent(hwnd, BN_CLICKED);
}

namespace {

void setPressed(HWND hwnd, Button* s, bool pressed) {
    if (s->pressed == pressed) return;
    s->pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool inside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    // With the mouse captured, positions left of or above the button arrive as negative 16-bit
    // values: 0xFFFB has to be read as -5, not 65531. The right and bottom edges lie outside, so a
    // width of 80 covers 0 to 79.
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// Whether this push button shows the default mark: it has the focus, or it
// is the dialog's default and no other push button has the focus.
bool showsDefault(HWND hwnd, const Window& w) {
    if (!isPush(kindOf(w))) return false;
    HWND focus = GetFocus();
    if (focus == hwnd) return true;
    LRESULT focusCode = focus ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (focus && IsChild(w.parent, focus) && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return false;
    LRESULT defId = findWindow(w.parent) ? SendMessage(w.parent, DM_GETDEFID, 0, 0) : 0;
    return HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) == w.id : kindOf(w) == BS_DEFPUSHBUTTON;
}

// A radio button's mark is a ring with a dot in it when checked.
void paintRadioMark(HDC dc, const RECT& box, UINT check, bool enabled) {
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH paper = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HBRUSH dot = CreateSolidBrush(ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, paper);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check) {
        SelectObject(dc, dot);
        Ellipse(dc, static_cast<int16_t>(box.left + 3), static_cast<int16_t>(box.top + 3),
                static_cast<int16_t>(box.right - 3), static_cast<int16_t>(box.bottom - 3));
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dot);
    DeleteObject(paper);
    DeleteObject(pen);
}

void paintMark(HDC dc, const RECT& box, DWORD kind, UINT check, bool enabled) {
    if (isRadio(kind)) {
        paintRadioMark(dc, box, check, enabled);
        return;
    }
    fillSolid(dc, box, GetSysColor(COLOR_WINDOW));
    frameSolid(dc, box, GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    if (!check) return;
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (check == 2) {
        RECT grey{static_cast<int16_t>(box.left + 2), static_cast<int16_t>(box.top + 2),
                  static_cast<int16_t>(box.right - 2), static_cast<int16_t>(box.bottom - 2)};
        fillSolid(dc, grey, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, static_cast<int16_t>(box.left + 2), static_cast<int16_t>(box.top + 2));
    LineTo(dc, static_cast<int16_t>(box.right - 2), static_cast<int16_t>(box.bottom - 2));
    MoveTo(dc, static_cast<int16_t>(box.right - 3), static_cast<int16_t>(box.top + 2));
    LineTo(dc, static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.bottom - 2));
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The face (not while pressed) is the paper; the label is in the ink.
void paintPush(HWND hwnd, HDC dc, const Window& w, const Button& s, const RECT& r, const ControlColours& colours) {
    if (s.pressed)
        fillSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
    else
        fillPaper(dc, r, colours, GetSysColor(COLOR_BTNFACE));
    frameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    if (showsDefault(hwnd, w)) {
        RECT inner{static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.right - 1),
                   static_cast<int16_t>(r.bottom - 1)};
        frameSolid(dc, inner, GetSysColor(COLOR_WINDOWFRAME));
    }
    drawPrefixedTextIn(dc, r, w.text, TextAlign::Centre, colours.ink, true);
}

// The frame stands on the parent's background; only the label is backed.
void paintGroupBox(HDC dc, const Window& w, const RECT& r, const ControlColours& colours) {
    RECT frame{r.left, static_cast<int16_t>(r.top + 8), r.right, r.bottom};
    frameSolid(dc, frame, GetSysColor(COLOR_WINDOWFRAME));
    RECT label{static_cast<int16_t>(r.left + 8), r.top, r.right, static_cast<int16_t>(r.top + 16)};
    int shownWidth = textWidth(parsePrefix(w.text).shown);
    if (shownWidth > 0) {
        RECT back{label.left, label.top, static_cast<int16_t>(label.left + shownWidth), label.bottom};
        fillPaper(dc, back, colours, GetSysColor(COLOR_BTNFACE));
    }
    drawPrefixedTextIn(dc, label, w.text, TextAlign::Left, colours.ink, true);
}

// A check box or radio button: its mark, the label beside it, and the
// focus frame around the label.
void paintChoice(HDC dc, const Window& w, const Button& s, const RECT& r, const ControlColours& colours) {
    fillPaper(dc, r, colours, GetSysColor(COLOR_BTNFACE));
    int boxTop = (r.bottom - 12) / 2;
    RECT box{0, static_cast<int16_t>(boxTop), 12, static_cast<int16_t>(boxTop + 12)};
    paintMark(dc, box, kindOf(w), s.check, colours.enabled);
    RECT label{16, r.top, r.right, r.bottom};
    drawPrefixedTextIn(dc, label, w.text, TextAlign::Left, colours.ink, true);
    if (s.focused && !w.text.empty()) {
        RECT focus{15, static_cast<int16_t>(boxTop - 2),
                   static_cast<int16_t>(17 + textWidth(parsePrefix(w.text).shown)), static_cast<int16_t>(boxTop + 14)};
        frameSolid(dc, focus, GetSysColor(COLOR_BTNSHADOW));
    }
}

void Button::paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) {
    DWORD kind = kindOf(w);
    if (isPush(kind))
        paintPush(hwnd, dc, w, *this, client, colours);
    else if (kind == BS_GROUPBOX)
        paintGroupBox(dc, w, client, colours);
    else
        paintChoice(dc, w, *this, client, colours);
}

void Button::focusChanged(HWND hwnd, Window& w, bool gained) {
    if (!gained && !tracking) setPressed(hwnd, this, false);
    // the default mark moves with the focus among the dialog's push buttons
    if (isPush(kindOf(w)) && findWindow(w.parent)) InvalidateRect(w.parent, nullptr, FALSE);
}

LRESULT setCheck(HWND hwnd, DWORD kind, Button& s, WPARAM wanted) {
    if (!isCheckBox(kind) && !isRadio(kind)) return 0;
    UINT limit = kind == BS_3STATE || kind == BS_AUTO3STATE ? 2 : 1;
    UINT check = wanted > limit ? limit : wanted;
    if (check != s.check) {
        s.check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

bool Button::handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    DWORD kind = kindOf(w);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (kind == BS_GROUPBOX) return true;
        SetFocus(hwnd);
        SetCapture(hwnd);
        tracking = true;
        setPressed(hwnd, this, true);
        return true;
    case WM_MOUSEMOVE:
        if (tracking) setPressed(hwnd, this, inside(hwnd, lParam));
        return true;
    case WM_LBUTTONUP:
        if (!tracking) return true;
        tracking = false;
        ReleaseCapture();
        setPressed(hwnd, this, false);
        if (inside(hwnd, lParam)) clickButton(hwnd);
        return true;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX) setPressed(hwnd, this, true);
        return true;
    case WM_KEYUP:
        if (wParam == VK_SPACE && pressed && !tracking) {
            setPressed(hwnd, this, false);
            clickButton(hwnd);
        }
        return true;
    case BM_GETCHECK: *answer = isCheckBox(kind) || isRadio(kind) ? check : 0; return true;
    case BM_SETCHECK: *answer = setCheck(hwnd, kind, *this, wParam); return true;
    case BM_GETSTATE: *answer = static_cast<LRESULT>(check | (pressed ? 4 : 0) | (focused ? 8 : 0)); return true;
    case BM_SETSTATE: setPressed(hwnd, this, wParam != 0); return true;
    case BM_SETSTYLE:
        w.style = (w.style & ~static_cast<DWORD>(BS_TYPEMASK)) | (wParam & BS_TYPEMASK);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    default: return false;
    }
}

}   // namespace

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<Button>(hwnd, message, wParam, lParam);
}

}   // namespace user
}   // namespace platform
