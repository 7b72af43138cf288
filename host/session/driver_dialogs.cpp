/*
 * Reading the roles of the controls from the templates.  The progress
 * dialog's top row reads "page: N / M" (the numbers are the statics on
 * either side of the "/"), its lower row "phase N %" (the percent is the
 * static just left of the "%", the phase text the one left of that); the bar
 * is the black frame; Cancel is the one push button.  The prompt has one
 * text, a default push button (OK) and a plain push button (Cancel).
 */
#include "driver_dialogs.h"

#include <cstring>

#include "failure.h"

namespace host {

namespace {

bool isClass(const DialogItemTemplate& item, const char* name) { return lstrcmpi(item.className, name) == 0; }
bool isStatic(const DialogItemTemplate& item) { return isClass(item, "static"); }
bool isButton(const DialogItemTemplate& item) { return isClass(item, "button"); }
// The low bits of a static's or a button's style say which kind it is (SS_BLACKFRAME, BS_PUSHBUTTON, ...).
constexpr DWORD ControlKindBits = 0x1F;
unsigned kindOf(const DialogItemTemplate& item) { return static_cast<unsigned>(item.style & ControlKindBits); }

const DialogItemTemplate* staticWithText(const DialogTemplate& t, const char* text) {
    for (WORD i = 0; i < t.itemCount; ++i)
        if (isStatic(t.items[i]) && std::strcmp(t.items[i].text, text) == 0) return &t.items[i];
    return nullptr;
}

// The static on the same row as `of` nearest to its left (side < 0) or right (side > 0).
const DialogItemTemplate* neighbour(const DialogTemplate& t, const DialogItemTemplate& of, int side) {
    const DialogItemTemplate* best = nullptr;
    for (WORD i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        if (&item == &of || !isStatic(item) || item.y != of.y) continue;
        if (side < 0 ? item.x >= of.x : item.x <= of.x) continue;
        if (!best || (side < 0 ? item.x > best->x : item.x < best->x)) best = &item;
    }
    return best;
}

bool readProgress(const DialogTemplate& t, ProgressControls& c) {
    const DialogItemTemplate* slash = staticWithText(t, "/");
    const DialogItemTemplate* percentSign = staticWithText(t, "%");
    if (!slash || !percentSign) return false;
    const DialogItemTemplate* number = neighbour(t, *slash, -1);
    const DialogItemTemplate* count = neighbour(t, *slash, +1);
    const DialogItemTemplate* percent = neighbour(t, *percentSign, -1);
    const DialogItemTemplate* phase = percent ? neighbour(t, *percent, -1) : nullptr;
    if (!number || !count || !percent || !phase) return false;
    c.pageNumber = number->id;
    c.pageCount = count->id;
    c.percent = percent->id;
    c.phase = phase->id;
    for (WORD i = 0; i < t.itemCount; ++i) {
        if (isStatic(t.items[i]) && kindOf(t.items[i]) == SS_BLACKFRAME) c.bar = t.items[i].id;
        if (isButton(t.items[i])) c.cancel = t.items[i].id;
    }
    return c.bar != 0 && c.cancel != 0;
}

bool readPrompt(const DialogTemplate& t, PromptControls& c) {
    for (WORD i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        if (isStatic(item))
            c.text = item.id;
        else if (isButton(item) && kindOf(item) == BS_DEFPUSHBUTTON)
            c.ok = item.id;
        else if (isButton(item) && kindOf(item) == BS_PUSHBUTTON)
            c.cancel = item.id;
    }
    return c.text != 0 && c.ok != 0 && c.cancel != 0;
}

}   // namespace

bool readDriverDialogs(HINSTANCE driver, DriverDialogs& dialogs, std::string& error) {
    const DialogTemplate* progress = FindDialogTemplate(driver, "Scan");
    const DialogTemplate* prompt = FindDialogTemplate(driver, "Manual");
    if (!progress || !readProgress(*progress, dialogs.progress))
        return fail(error, "the driver library has no progress dialog the host can follow");
    if (!prompt || !readPrompt(*prompt, dialogs.prompt))
        return fail(error, "the driver library has no next-page prompt the host can answer");
    return true;
}

}   // namespace host
