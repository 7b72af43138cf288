/*
 * The base every standard control stands on.  The base answers what all of
 * them do alike: the focus (the state the paint marks, the notifications a
 * kind names), enabling, the font (WM_SETFONT, WM_GETFONT), the colours the
 * parent chooses (WM_CTLCOLOR, asked before every paint) and the paint's
 * frame (BeginPaint and EndPaint around the kind's own drawing).
 *
 * A kind keeps only what makes it that control, in the same shape for each:
 * its state (the members of its Control), hit test and focus (dialogCode,
 * focusChanged), input (handle), paint, and the notifications it sends.
 */
#ifndef PLATFORM_USER_CONTROL_H
#define PLATFORM_USER_CONTROL_H

#include "user_internal.h"

namespace platform {
namespace user {

// What a control paints with, after its parent has been asked.
struct ControlColours {
    HBRUSH paper = 0;   // the parent's brush for the background; 0: the control's own colours
    COLORREF ink = 0;   // the text colour: the parent's choice, grey while disabled
    bool enabled = true;
};

struct Control : ControlState {
    bool focused = false;
    HFONT font = 0;   // 0: the system font

    // The CTLCOLOR_ kind the parent is asked with.
    virtual UINT colourKind() const = 0;
    // WM_GETDLGCODE's answer.
    virtual LRESULT dialogCode(const Window& w) const = 0;
    // The notifications sent to the parent when the focus comes and goes; 0 for none.
    virtual WORD focusNotification(bool gained) const {
        (void)gained;
        return 0;
    }
    // The focus came or went (focused is already set); runs before the
    // control is drawn again and its parent is told.
    virtual void focusChanged(HWND hwnd, Window& w, bool gained) { (void)hwnd, (void)w, (void)gained; }
    // The control was enabled or disabled; runs before it is drawn again.
    virtual void enableChanged(HWND hwnd, Window& w, bool enabled) { (void)hwnd, (void)w, (void)enabled; }
    // The kind's own messages: true when it took the message, with its answer.
    virtual bool handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) = 0;
    // Draws the whole client area.
    virtual void paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) = 0;
};

// The base's window procedure for a control of any kind.
LRESULT runControl(HWND hwnd, Control& control, UINT message, WPARAM wParam, LPARAM lParam);

template <typename Kind>
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Kind* control = controlState<Kind>(hwnd);
    return control ? runControl(hwnd, *control, message, wParam, lParam) : 0;
}

// Fills with the parent's brush when it chose one, else with the control's own colour.
void fillPaper(HDC dc, const RECT& rect, const ControlColours& colours, COLORREF own);

}   // namespace user
}   // namespace platform

#endif
