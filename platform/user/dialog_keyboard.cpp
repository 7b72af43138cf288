/*
 * The dialog manager's keyboard: Tab and Shift+Tab through the tab stops,
 * arrows through a group (checking automatic radio buttons), Enter for the
 * focused push button or else the default one, Escape as the Cancel
 * command (id 2), and mnemonics: Alt and a letter (or the letter alone
 * where the focused control takes no characters) goes to the control whose
 * text marks it with "&": a label or group box hands the focus to the next
 * tab stop after it, a push button is pressed, a check box or radio button
 * takes the focus and is clicked.  A control keeps the keys its
 * WM_GETDLGCODE asks for.
 */
#include <strings.h>

#include "user_internal.h"

namespace platform {
namespace user {
namespace {

bool canBeTabbedTo(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The dialog's direct child that holds hwnd.
HWND controlOf(HWND dialog, HWND hwnd) {
    while (hwnd) {
        Window* w = findWindow(hwnd);
        if (!w) return 0;
        if (w->parent == dialog && isChildWindow(*w)) return hwnd;
        if (!isChildWindow(*w)) return 0;
        hwnd = w->parent;
    }
    return 0;
}

// Walks the children cyclically from control (exclusive) and returns the first that qualifies.
template <typename Qualifies>
HWND cycle(const std::vector<HWND>& children, HWND control, bool previous, Qualifies qualifies) {
    if (children.empty()) return 0;
    int n = static_cast<int>(children.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (children[static_cast<size_t>(i)] == control) start = i;
    if (start < 0) start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND h = children[static_cast<size_t>(i)];
        if (qualifies(h)) return h;
    }
    return 0;
}

void sendCommand(HWND dialog, WORD id) {
    HWND control = GetDlgItem(dialog, static_cast<int16_t>(id));
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(control, BN_CLICKED));
}

void pressEnter(HWND dialog, HWND focus, LRESULT code) {
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        sendCommand(dialog, static_cast<WORD>(GetDlgCtrlID(focus)));
        return;
    }
    LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
    sendCommand(dialog, HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK);
}

void moveInGroup(HWND dialog, HWND control, bool previous) {
    HWND next = GetNextDlgGroupItem(dialog, control, previous ? TRUE : FALSE);
    if (!next || next == control) return;
    focusDialogControl(dialog, next);
    LRESULT code = SendMessage(next, WM_GETDLGCODE, 0, 0);
    Window* w = findWindow(next);
    if ((code & DLGC_RADIOBUTTON) && w && (w->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) clickButton(next);
}

bool handleKeyDown(HWND dialog, MSG* msg, LRESULT code) {
    HWND focus = msg->hwnd;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
        if (HWND next = GetNextDlgTabItem(dialog, controlOf(dialog, focus), shift ? TRUE : FALSE))
            focusDialogControl(dialog, next);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
        moveInGroup(dialog, controlOf(dialog, focus), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        return true;
    case VK_RETURN:
        if (code & DLGC_WANTALLKEYS) return false;
        pressEnter(dialog, focus, code);
        return true;
    case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS) return false;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
        return true;
    default: return false;
    }
}

bool isNavigationChar(WPARAM ch) { return ch == '\t' || ch == '\r' || ch == 0x1B; }

// The mnemonic a control answers to, 0 for none: shown, enabled labels,
// group boxes and buttons with an "&" in their text.
char mnemonicOfControl(HWND control) {
    Window* w = findWindow(control);
    if (!w || !canBeTabbedTo(control)) return 0;
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) return 0;
    bool isStatic = strcasecmp(w->windowClass.name.c_str(), "static") == 0;
    if (isStatic && (w->style & SS_NOPREFIX)) return 0;
    return parsePrefix(w->text).mnemonic;
}

void actOnMnemonic(HWND dialog, HWND control) {
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        if (HWND next = GetNextDlgTabItem(dialog, control, FALSE)) focusDialogControl(dialog, next);
        return;
    }
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) focusDialogControl(dialog, control);
    if (findWindow(control)) clickButton(control);
}

// Looks for the control of a mnemonic after the focused one, round the dialog.
bool takeMnemonic(HWND dialog, HWND focus, WPARAM ch) {
    if (ch >= 0x80) return false;
    char wanted = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    Window* d = findWindow(dialog);
    if (!d || wanted <= ' ') return false;
    HWND match =
        cycle(d->children, controlOf(dialog, focus), false, [&](HWND h) { return mnemonicOfControl(h) == wanted; });
    if (!match) return false;
    actOnMnemonic(dialog, match);
    return true;
}

}   // namespace
}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

BOOL IsDialogMessage(HWND dialog, MSG FAR* msg) {
    if (!msg || !findWindow(dialog) || !msg->hwnd || !isDescendant(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, 0, PointerToLParam(msg));
        if (msg->message == WM_KEYDOWN && handleKeyDown(dialog, msg, code)) return TRUE;
        bool controlTakesChars = (code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS)) != 0;
        if (msg->message == WM_CHAR && isNavigationChar(msg->wParam) && !controlTakesChars) return TRUE;
        if (msg->message == WM_CHAR && !controlTakesChars && takeMnemonic(dialog, msg->hwnd, msg->wParam)) return TRUE;
    }
    if (msg->message == WM_SYSCHAR) {
        if (!takeMnemonic(dialog, msg->hwnd, msg->wParam)) MessageBeep(0);
        return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    return cycle(w->children, control, previous != 0, [](HWND h) {
        Window* c = findWindow(h);
        return c && (c->style & WS_TABSTOP) && canBeTabbedTo(h);
    });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* w = findWindow(dialog);
    if (!w || !findWindow(control)) return 0;
    const std::vector<HWND>& children = w->children;
    // the group runs from its WS_GROUP control to the control before the next one
    size_t at = 0;
    while (at < children.size() && children[at] != control) ++at;
    if (at == children.size()) return 0;
    size_t first = at;
    while (first > 0 && !(findWindow(children[first])->style & WS_GROUP)) --first;
    size_t last = at + 1;
    while (last < children.size() && !(findWindow(children[last])->style & WS_GROUP)) ++last;
    std::vector<HWND> group(children.begin() + static_cast<long>(first), children.begin() + static_cast<long>(last));
    HWND next = cycle(group, control, previous != 0, canBeTabbedTo);
    return next ? next : control;
}

}   // extern "C"
