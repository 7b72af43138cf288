/*
 * Reaching a dialog's controls by id: texts, numbers, check marks.
 */
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "user_internal.h"

using namespace platform::user;

namespace {

// Parses the old platform's way: optional blanks, an optional minus for a
// signed number, then decimal digits only, within the 16-bit range.
bool parseNumber(const std::string& text, bool isSigned, long* value) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    // At least one digit is required. A minus in an unsigned number was not skipped above and so
    // fails here.
    if (*p < '0' || *p > '9') return false;
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checking after each digit keeps v from overflowing however long the text is: "70000"
        // reaches 7000, then 70000, and is refused.
        if (v > 65535) return false;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') return false;
    if (negative) v = -v;
    // The digit loop admits up to 65535, so the signed range needs its own test: "40000" fails
    // here while "-32768" passes.
    if (isSigned && (v < -32768 || v > 32767)) return false;
    *value = v;
    return true;
}

}   // namespace

extern "C" {

HWND GetDlgItem(HWND dialog, int16_t id) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        // Ids compare as unsigned words, so -1 finds a control with id 65535. Among duplicates the
        // first child in order wins, and children being destroyed are passed over.
        if (c && !c->destroying && c->id == static_cast<WORD>(id)) return child;
    }
    return 0;
}

void SetDlgItemText(HWND dialog, int16_t id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned) {
    // The longest result, "-32768", takes seven bytes with its terminator. A value of 65535 is
    // written as "-1" when signed and "65535" otherwise.
    char text[8];
    if (isSigned)
        wsprintf(text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    else
        wsprintf(text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

int16_t GetDlgItemText(HWND dialog, int16_t id, LPSTR buffer, int16_t size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // The buffer is emptied so that the caller does not read old contents when the control is
        // missing.
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(control, buffer, size);
}

UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL FAR* translated, BOOL isSigned) {
    // Clearing the flag first makes each early return report failure, which tells a failed 0 from
    // a real one.
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    long value = 0;
    if (!parseNumber(windowText(control), isSigned != 0, &value)) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
}

void CheckDlgButton(HWND dialog, int16_t id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int16_t id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND dialog, int16_t firstId, int16_t lastId, int16_t checkId) {
    // The counter is an int because an int16_t could never pass a lastId of 32767. Missing ids are
    // skipped, and a checkId outside the range unchecks the whole group.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = GetDlgItem(dialog, static_cast<int16_t>(id)))
            SendMessage(control, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

}   // extern "C"
