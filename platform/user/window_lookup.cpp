/*
 * Test support: counting, listing and finding live windows.
 */
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/testing/user.h"
#include "user_internal.h"

using namespace platform::user;

namespace {

// A null text matches every window, while "" matches only windows whose text is empty. The
// comparison is exact, unlike the class name's, which ignores case.
bool textMatches(const Window& w, LPCSTR text) { return !text || w.text == text; }
bool classMatches(const Window& w, LPCSTR className) {
    return !className || strcasecmp(w.windowClass.name.c_str(), className) == 0;
}

// Looks through all direct children before going down into any of them, so a shallow match wins
// over a deeper one with the same id under an earlier sibling.
HWND descendantWithId(HWND parent, int16_t id) {
    Window* w = findWindow(parent);
    if (!w) return 0;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        // The cast lets a negative id match its unsigned form: -1 finds a child whose id is
        // 0xFFFF.
        if (c && !c->destroying && c->id == static_cast<WORD>(id)) return child;
    }
    for (HWND child : w->children)
        if (HWND found = descendantWithId(child, id)) return found;
    return 0;
}

}   // namespace

extern "C" {

DWORD PlatformLiveWindows(void) { return static_cast<DWORD>(liveWindows().size()); }

// Returns the full count even when max is smaller, so a caller can pass null first to learn the
// size: with 5 windows and max 3, three handles are written and 5 is returned.
DWORD PlatformListWindows(HANDLE* windows, DWORD max) {
    std::vector<HWND> all = liveWindows();
    for (DWORD i = 0; windows && i < max && i < all.size(); ++i) windows[i] = all[i];
    return static_cast<DWORD>(all.size());
}

HANDLE PlatformFindWindow(LPCSTR className, LPCSTR text) {
    std::vector<HWND> all = liveWindows();
    // Walked from the back, so among several matches the last one in liveWindows() order wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* w = findWindow(*it);
        if (w && !w->destroying && classMatches(*w, className) && textMatches(*w, text)) return *it;
    }
    return 0;
}

HANDLE PlatformFindItem(LPCSTR title, int16_t id) {
    HWND top = 0;
    if (title) {
        std::vector<HWND> all = liveWindows();
        for (auto it = all.rbegin(); it != all.rend() && !top; ++it) {
            Window* w = findWindow(*it);
            if (w && !w->destroying && !isChildWindow(*w) && w->text == title) top = *it;
        }
    } else {
        top = GetActiveWindow();
    }
    // Id 0 asks for the top-level window itself, so a child with id 0 can't be found this way.
    if (!top || id == 0) return top;
    return descendantWithId(top, id);
}

// The result points into the stored class name, so it must not be used once that string is gone.
// An unknown handle gives "", not null.
LPCSTR PlatformWindowClass(HANDLE hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->windowClass.name.c_str() : "";
}

void PlatformDumpWindows(void) {
    std::fprintf(stderr, "live windows (focus %04x, active %04x, capture %04x):\n", GetFocus(), GetActiveWindow(),
                 GetCapture());
    for (HWND h : liveWindows()) {
        Window* w = findWindow(h);
        if (!w) continue;
        // "hidden" reflects the window's own WS_VISIBLE bit only; a visible child of a hidden
        // parent isn't marked.
        std::fprintf(stderr, "  %04x parent %04x class \"%s\" id %u text \"%s\" style %08x%s%s\n", h, w->parent,
                     w->windowClass.name.c_str(), w->id, w->text.c_str(), static_cast<unsigned>(w->style),
                     (w->style & WS_VISIBLE) ? "" : " hidden", (w->style & WS_DISABLED) ? " disabled" : "");
    }
}

}   // extern "C"
