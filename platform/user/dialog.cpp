/*
 * Dialogs from a module's templates: creation (template units to pixels
 * through the system font's average width of 8 and line height of 18: its
 * 16-row cell and 2 rows of leading), WM_INITDIALOG and its focus rule,
 * the modal loop of DialogBox with its owner disabled, modeless dialogs,
 * EndDialog and the default dialog procedure behind the module's one.
 */
#include <strings.h>

#include "../gdi/system_font.h"
#include "platform/kernel.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

constexpr int16_t MessageFilterDialogBox = 0;   // MSGF_DIALOGBOX

// Passing 0 matches no child, so the forward search starts at the dialog's first child; the result
// is 0 when no child is a visible, enabled tab stop.
HWND firstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, 0, FALSE); }

void focusFirstControl(HWND dialog) {
    HWND first = firstTabStop(dialog);
    if (first) focusDialogControl(dialog, first);
}

// The focus coming to the dialog itself: back to the control that lost it
// by being disabled, when it can take it again, else to the first tab stop,
// which then stands in for that control.
void focusOnDialog(HWND dialog, Window& w) {
    HWND saved = w.focusBeforeDisable;
    if (saved && IsChild(dialog, saved) && IsWindowEnabled(saved) && IsWindowVisible(saved)) {
        // Both fields are cleared before the focus moves, because the messages sent by
        // focusDialogControl can run program code that destroys the dialog, after which w must not
        // be touched.
        w.focusBeforeDisable = w.focusStandIn = 0;
        focusDialogControl(dialog, saved);
        return;
    }
    focusFirstControl(dialog);
    if (Window* now = findWindow(dialog); now && now->focusBeforeDisable) now->focusStandIn = GetFocus();
}

// Only a direct child of a dialog qualifies; a control nested inside another child window yields
// nullptr.
Window* dialogOfControl(HWND control) {
    Window* c = findWindow(control);
    if (!c || !isChildWindow(*c)) return nullptr;
    Window* parent = findWindow(c->parent);
    return parent && isDialog(*parent) ? parent : nullptr;
}

// A control that is a push button with the default style sets the dialog's default id.
WORD defaultButtonId(const DialogTemplate& t) {
    // The first match in template order wins, and a template without a default push button falls
    // back to IDOK.
    for (WORD i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        if (item.className && strcasecmp(item.className, "button") == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return item.id;
    }
    return IDOK;
}

bool createControls(HWND dialog, const DialogTemplate& t, HINSTANCE instance) {
    for (WORD i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        // Position and size are all in dialog units: a cx of 50 becomes 100 pixels, a cy of 14
        // becomes 31 (14 * 18 / 8, rounded down). For a child window the menu argument carries the
        // control's id.
        HWND control = CreateWindow(
            item.className, item.text ? item.text : "", item.style | WS_CHILD,
            static_cast<int16_t>(dialogUnitsToPixelsX(item.x)), static_cast<int16_t>(dialogUnitsToPixelsY(item.y)),
            static_cast<int16_t>(dialogUnitsToPixelsX(item.cx)), static_cast<int16_t>(dialogUnitsToPixelsY(item.cy)),
            dialog, item.id, instance, nullptr);
        // Creating a control can run program code that destroys the dialog, so both windows are
        // checked; one failure abandons the whole dialog.
        if (!control || !findWindow(dialog)) return false;
        if (Window* w = findWindow(control)) placeUnderSiblings(*w);
    }
    return true;
}

DWORD dialogWindowStyle(DWORD templateStyle) {
    // The window starts hidden whatever the template says, so that it is not seen before its
    // controls exist and WM_INITDIALOG has run; createDialogFromTemplate reads WS_VISIBLE from the
    // template again at the end.
    DWORD style = templateStyle & ~WS_VISIBLE;
    if ((style & WS_CHILD) == 0) style |= WS_POPUP;
    return style;
}

}   // namespace

int dialogUnitsToPixelsX(int units) { return units * LOWORD(GetDialogBaseUnits()) / 4; }
// Integer division drops the fraction, so a round trip can lose a unit: 10 units give 10 * 18 / 8
// = 22 pixels, and 22 pixels give 22 * 8 / 18 = 9 units.
int dialogUnitsToPixelsY(int units) { return units * HIWORD(GetDialogBaseUnits()) / 8; }
int pixelsToDialogUnitsX(int pixels) { return pixels * 4 / LOWORD(GetDialogBaseUnits()); }
int pixelsToDialogUnitsY(int pixels) { return pixels * 8 / HIWORD(GetDialogBaseUnits()); }

bool isDialog(const Window& w) { return strcasecmp(w.windowClass.name.c_str(), "#32770") == 0; }

void focusDialogControl(HWND dialog, HWND control) {
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    SetFocus(control);
    // Controls that support a selection get their whole text selected, from 0 to an end of 0xFFFF,
    // so that typing replaces it. The focus is checked again because a focus handler may have
    // moved it elsewhere.
    if ((code & DLGC_HASSETSEL) && GetFocus() == control) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    (void)dialog;
}

HWND createDialogWindow(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    return createDialogFromTemplate(FindDialogTemplate(instance, templateName), instance, owner, dialogProc, initParam);
}

HWND createDialogFromTemplate(const DialogTemplate* t, HINSTANCE instance, HWND owner, DLGPROC dialogProc,
                              LPARAM initParam) {
    if (!t) return 0;
    if (owner && !findWindow(owner)) return 0;
    DWORD style = dialogWindowStyle(t->style);

    // the template gives the client area; the window adds its frame and caption
    Window probe;
    // The probe is never a real window; it only carries the style and class name from which
    // frameOf works out the border and caption sizes.
    probe.style = style;
    probe.windowClass.name = "#32770";
    Frame frame = frameOf(probe);
    int width = dialogUnitsToPixelsX(t->cx) + 2 * frame.border;
    int height = dialogUnitsToPixelsY(t->cy) + 2 * frame.border + frame.caption;
    int x = dialogUnitsToPixelsX(t->x), y = dialogUnitsToPixelsY(t->y);
    Window* ownerWindow = findWindow(owner);
    // A popup's template position counts from its owner's client area: x = 10 units with the
    // owner's client origin at 100 gives 20 + 100 = 120. Child coordinates are already relative to
    // the parent, and DS_ABSALIGN keeps screen coordinates.
    if (ownerWindow && !(style & WS_CHILD) && !(t->style & DS_ABSALIGN)) {
        int ox = 0, oy = 0;
        clientScreenOrigin(*ownerWindow, &ox, &oy);
        x += ox;
        y += oy;
    }
    HWND dialog =
        CreateWindow("#32770", t->caption ? t->caption : "", style, static_cast<int16_t>(x), static_cast<int16_t>(y),
                     static_cast<int16_t>(width), static_cast<int16_t>(height), owner, 0, instance, nullptr);
    Window* w = findWindow(dialog);
    if (!w) return 0;
    // The program's procedure is attached only now, so it does not see the messages sent inside
    // CreateWindow, but it must be in place before the controls are made and WM_INITDIALOG is
    // sent.
    w->dialogProc = dialogProc;
    w->defaultId = defaultButtonId(*t);
    if (!createControls(dialog, *t, instance)) {
        DestroyWindow(dialog);
        return 0;
    }
    // A nonzero answer asks for the default focus; FALSE means the procedure has placed the focus
    // itself. The handler may also destroy the dialog, hence the check that follows.
    LRESULT setDefaultFocus = SendMessage(dialog, WM_INITDIALOG, firstTabStop(dialog), initParam);
    if (!findWindow(dialog)) return 0;
    if (setDefaultFocus) focusFirstControl(dialog);
    if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    return findWindow(dialog) ? dialog : 0;
}

void dialogControlDisabling(HWND control) {
    HWND focus = GetFocus();
    if (!focus || !isDescendant(control, focus)) return;
    Window* dialog = dialogOfControl(control);
    if (!dialog) return;
    dialog->focusBeforeDisable = control;
    dialog->focusStandIn = 0;
}

void dialogControlEnabled(HWND control) {
    Window* dialog = dialogOfControl(control);
    if (!dialog || dialog->focusBeforeDisable != control) return;
    HWND standIn = dialog->focusStandIn;
    HWND handle = dialog->handle;
    if (!standIn || GetFocus() != standIn) return;   // the user has moved the focus since
    dialog->focusBeforeDisable = dialog->focusStandIn = 0;
    focusDialogControl(handle, control);
}

LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRef w = holdWindow(hwnd);
    if (!w) return 0;
    if (w->dialogProc) {
        BOOL handled = w->dialogProc(hwnd, message, wParam, lParam);
        // For these two messages the value itself matters to the sender (the focus answer, the
        // brush); for others it only means "handled" and becomes TRUE.
        if (handled) return message == WM_INITDIALOG || message == WM_CTLCOLOR ? handled : TRUE;
        if (message == WM_INITDIALOG) return FALSE;
    } else if (message == WM_INITDIALOG) {
        return TRUE;
    }
    // The procedure may have destroyed the window and still returned 0, in which case there is
    // nothing left for the default handling.
    if (!findWindow(hwnd)) return 0;
    return DefDlgProc(hwnd, message, wParam, lParam);
}

int16_t runModalDialog(HWND dialog, HWND owner) {
    // An owner that was already disabled, by an outer dialog for instance, is left disabled
    // afterwards.
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    if (Window* w = findWindow(dialog)) w->modal = true;
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    MSG msg;
    for (;;) {
        Window* w = findWindow(dialog);
        // This test precedes every message, so an EndDialog called during WM_INITDIALOG ends the
        // loop before any message is taken.
        if (!w || w->dialogEnded) break;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // PeekMessage has removed the quit message, so it is posted again for the outer
            // message loop to see.
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (messageFilterTakes(&msg, MessageFilterDialogBox)) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    Window* w = findWindow(dialog);
    // The result must be read before DestroyWindow. A dialog that was destroyed or left through
    // WM_QUIT without EndDialog gives 0.
    int16_t result = w && w->dialogEnded ? w->endResult : 0;
    // the owner comes back before the dialog goes, so that activation returns to it
    if (disabledOwner && findWindow(owner)) EnableWindow(owner, TRUE);
    if (w) DestroyWindow(dialog);
    if (owner && findWindow(owner) && isShown(owner)) SetActiveWindow(owner);
    return result;
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

DWORD GetDialogBaseUnits(void) {
    return MAKELONG(platform::gdi::HalfWidth, platform::gdi::FontHeight + platform::gdi::ExternalLeading);
}

int16_t DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    HWND dialog = createDialogWindow(instance, templateName, owner, dialogProc, initParam);
    // Failure covers a missing template, a stale owner, a control that could not be created and a
    // dialog destroyed during WM_INITDIALOG.
    if (!dialog) return -1;
    return runModalDialog(dialog, owner);
}

int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return DialogBoxParam(instance, templateName, owner, dialogProc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    return createDialogWindow(instance, templateName, owner, dialogProc, initParam);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return createDialogWindow(instance, templateName, owner, dialogProc, 0);
}

void EndDialog(HWND dialog, int16_t result) {
    Window* w = findWindow(dialog);
    if (!w || !isDialog(*w)) return;
    // Only the outcome is recorded here, so the calling dialog procedure can return normally
    // before runModalDialog destroys the window.
    w->dialogEnded = true;
    w->endResult = result;
    // a modal dialog is destroyed by its loop; a modeless one only disappears
    ShowWindow(dialog, SW_HIDE);
    markArrival();
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    switch (message) {
    case WM_CLOSE:
        // Closing becomes a Cancel command and destroys nothing by itself; the command is sent
        // even when no control has that id.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
        return TRUE;
    case WM_ACTIVATE:
        // Deactivation stores the focused control and activation restores it, unless it is gone or
        // disabled; a focus already inside the dialog is left alone.
        if (wParam == 0) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus)) w->lastFocus = focus;
        } else if (!IsChild(dialog, GetFocus())) {
            if (IsWindow(w->lastFocus) && IsChild(dialog, w->lastFocus) && IsWindowEnabled(w->lastFocus))
                SetFocus(w->lastFocus);
            else
                focusFirstControl(dialog);
        }
        return 0;
    case WM_SETFOCUS: focusOnDialog(dialog, *w); return 0;
    case DM_GETDEFID: return MAKELONG(w->defaultId, DC_HASDEFID);
    case DM_SETDEFID:
        w->defaultId = wParam;
        InvalidateRect(dialog, nullptr, TRUE);
        return TRUE;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam makes wParam the control to focus; otherwise wParam is a
        // direction, nonzero meaning the previous tab stop.
        HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target && IsChild(dialog, target)) focusDialogControl(dialog, target);
        return 0;
    }
    default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}

}   // extern "C"
