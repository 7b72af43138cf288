/*
 * Drop-down lists (combo boxes of style CBS_DROPDOWNLIST; the other combo
 * styles behave the same here).  Closed, the control is its selection box,
 * 20 pixels high; dropped, it grows by its list (the rest of the height the
 * template gave it, 16 pixels an item) and holds the mouse capture until it
 * closes.  Notifications: CBN_SETFOCUS, CBN_KILLFOCUS, CBN_DROPDOWN,
 * CBN_CLOSEUP and CBN_SELCHANGE on a change of selection by the user
 * (mouse, arrows, Home and End, a typed first letter) but not by
 * CB_SETCURSEL.  F4 and Alt+Down or Alt+Up open and close the list.  Only
 * the list that has the focus shows its selection highlighted.
 */
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "control.h"
#include "platform/gdi.h"

namespace platform {
namespace user {
namespace {

// Keeps a list of strings with one selected index and shows it as a closed box or as a box with
// its list hanging below. Each message enters through comboBoxProc, which fixes the two heights
// once and passes it to runControl; that offers it to Combo::handle first and deals with focus,
// font and painting itself when handle declines. Mouse, keyboard and CB_ messages meet in select,
// drop and closeUp, which change the shared Combo state and the window's height, then ask for a
// repaint. Notifications run the parent's code, which may destroy the control, so after one the
// window or its state is looked up again before further use.
constexpr int BoxHeight = 20;
constexpr int ItemHeight = 16;
constexpr int ArrowWidth = 16;

struct Combo : Control {
    std::vector<std::string> items;
    // Runs parallel to items: entry i belongs to item i, so every insertion, deletion or reset
    // must touch both vectors.
    std::vector<LPARAM> itemData;
    // Index into items, or -1 for no selection; insert and deleteItem shift it so that it stays on
    // the same string.
    int selection = -1;
    // The row painted as highlighted in the dropped list. It follows the mouse without changing
    // the selection until the button is released.
    int hover = -1;
    bool dropped = false;
    bool initialised = false;
    int listHeight = 0;   // pixels of the dropped list

    UINT colourKind() const override { return CTLCOLOR_LISTBOX; }
    // While dropped, the control asks for all keys, so that Enter and Escape reach keyDown and
    // close the list instead of working the dialog's buttons. Closed, it leaves those to the
    // dialog and takes only arrows and characters.
    LRESULT dialogCode(const Window&) const override {
        return dropped ? DLGC_WANTARROWS | DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    WORD focusNotification(bool gained) const override { return gained ? CBN_SETFOCUS : CBN_KILLFOCUS; }
    void focusChanged(HWND hwnd, Window& w, bool gained) override;
    void enableChanged(HWND hwnd, Window& w, bool enabled) override;
    bool handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) override;
    void paint(HWND hwnd, HDC dc, Window& w, const RECT& client, const ControlColours& colours) override;
};

int count(const Combo& s) { return static_cast<int>(s.items.size()); }

// Splits the height given at creation into box and list: 100 pixels give a list of 80, five rows,
// and a window of 20. A height of 30 would leave 10, so the list gets the minimum of one row, 16.
// The flag matters because the window's height changes afterwards; a second run on a closed box
// would shrink the list to 16.
void initialise(HWND hwnd, Window& w, Combo& s) {
    if (s.initialised) return;
    s.initialised = true;
    s.listHeight = std::max(w.height - BoxHeight, ItemHeight);
    w.height = BoxHeight;
}

// The window text mirrors the selected item, and paintBox draws that text rather than the item, so
// a changed selection must be followed by this call.
void syncText(Window& w, const Combo& s) {
    w.text = s.selection >= 0 && s.selection < count(s) ? s.items[static_cast<size_t>(s.selection)] : "";
}

// An index out of range clears the selection. State and text are updated before the parent is
// told, so a parent that reads them while answering CBN_SELCHANGE finds the new values; the
// notification comes last because the control may be gone after it.
void select(HWND hwnd, Window& w, Combo& s, int index, bool notify) {
    if (index < -1 || index >= count(s)) index = -1;
    bool change = index != s.selection;
    s.selection = index;
    syncText(w, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (change && notify) notifyParent(hwnd, CBN_SELCHANGE);
}

// In the parent's child list, later windows are hit first: a dropped list lies over its neighbours.
void raiseAmongSiblings(Window& w) {
    Window* parent = findWindow(w.parent);
    if (!parent) return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    list.push_back(w.handle);
}

void drop(HWND hwnd, Combo& s) {
    if (s.dropped) return;
    // Sent while the list is still closed, so a parent can fill it on demand; the selection copied
    // into hover below already includes such changes.
    notifyParent(hwnd, CBN_DROPDOWN);
    Window* w = findWindow(hwnd);
    if (!w) return;
    s.dropped = true;
    s.hover = s.selection;
    raiseAmongSiblings(*w);
    w->height = BoxHeight + s.listHeight;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void closeUp(HWND hwnd, Combo& s) {
    if (!s.dropped) return;
    Window* w = findWindow(hwnd);
    if (!w) return;
    // Cleared before the capture is released and the parent notified, so a nested call to closeUp
    // returns at once and CBN_CLOSEUP is sent once.
    s.dropped = false;
    // The rectangle is taken at full height, then its top is moved to the bottom of the shrunken
    // box, leaving just the strip the list covered. With the window's top at 50 and a list of 80,
    // that is 70 to 150, which the windows beneath must redraw.
    ScreenRect list = windowScreenRect(*w);
    w->height = BoxHeight;
    list.top = windowScreenRect(*w).bottom;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (isShown(hwnd)) exposeScreenArea(list);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, CBN_CLOSEUP);
}

void toggleDropped(HWND hwnd, Combo& s) {
    if (s.dropped)
        closeUp(hwnd, s);
    else
        drop(hwnd, s);
}

// The list item under a client point, or -1.
int itemAt(const Combo& s, LPARAM lParam, int width) {
    // Coordinates are read as signed 16-bit values: with the mouse captured, points left of or
    // above the control arrive as negative numbers.
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    if (!s.dropped || x < 0 || x >= width || y < BoxHeight || y >= BoxHeight + s.listHeight) return -1;
    // For example, y = 52 gives (52 - 20) / 16 = 2, the third item. Blank space below the last
    // item gives -1.
    int index = (y - BoxHeight) / ItemHeight;
    return index < count(s) ? index : -1;
}

bool inBox(LPARAM lParam, int width) {
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= 0 && x < width && y >= 0 && y < BoxHeight;
}

// Searches from the item after the given index, wraps round and tries that index last; case is
// ignored. With three items and after = 2 the order is 0, 1, 2, and after = -1 gives the same. An
// empty list skips the loop, so the modulo never divides by zero.
int findPrefix(const Combo& s, int after, const char* prefix, bool exact) {
    size_t length = std::strlen(prefix);
    for (int step = 1; step <= count(s); ++step) {
        // The count is added and the remainder taken again because C++ gives a negative remainder
        // for a negative operand: after = -5 with three items gives -1 first, then 2.
        int i = ((after + step) % count(s) + count(s)) % count(s);
        const std::string& item = s.items[static_cast<size_t>(i)];
        bool hit = exact ? strcasecmp(item.c_str(), prefix) == 0 : strncasecmp(item.c_str(), prefix, length) == 0;
        if (hit) return i;
    }
    return CB_ERR;
}

LRESULT insert(Window& w, Combo& s, int index, const char* text) {
    if (!text) text = "";
    if (index < 0 || index > count(s)) index = count(s);
    // In a sorted list, a position at the end is replaced by the first place whose item sorts
    // after the text. Equal strings go behind those already there: "apple" added to "Apple",
    // "Pear" lands at 1.
    if ((w.style & CBS_SORT) && index == count(s)) {
        index = 0;
        while (index < count(s) && strcasecmp(s.items[static_cast<size_t>(index)].c_str(), text) <= 0) ++index;
    }
    s.items.insert(s.items.begin() + index, text);
    s.itemData.insert(s.itemData.begin() + index, 0);
    // An insertion at or before the selected item pushes it down one place; with no selection, -1
    // is below any index and stays.
    if (s.selection >= index) ++s.selection;
    return index;
}

void keyDown(HWND hwnd, Window& w, Combo& s, WPARAM key) {
    int last = count(s) - 1;
    switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
        // With nothing selected, -1 + 1 picks the first item; at the end, min keeps the last one,
        // and select then sends no notification.
        if (count(s)) select(hwnd, w, s, std::min(s.selection + 1, last), true);
        break;
    case VK_UP:
    case VK_LEFT:
        if (count(s)) select(hwnd, w, s, s.selection <= 0 ? 0 : s.selection - 1, true);
        break;
    case VK_HOME:
        if (count(s)) select(hwnd, w, s, 0, true);
        break;
    case VK_END:
        if (count(s)) select(hwnd, w, s, last, true);
        break;
    case VK_F4: toggleDropped(hwnd, s); break;
    case VK_RETURN:
    case VK_ESCAPE: closeUp(hwnd, s); break;
    default: break;
    }
    // The state is fetched afresh because the notifications above may have destroyed the control.
    // Hover then follows the selection, so arrow keys move the highlight in an open list.
    if (Combo* now = controlState<Combo>(hwnd)) now->hover = now->selection;
}

// The selection box: the paper behind the text unless the focus highlights it.
void paintBox(HDC dc, const Window& w, const Combo& s, int width, const ControlColours& colours) {
    RECT box{0, 0, static_cast<int16_t>(width), BoxHeight};
    fillPaper(dc, box, colours, GetSysColor(COLOR_WINDOW));
    frameSolid(dc, box, GetSysColor(COLOR_WINDOWFRAME));
    RECT text{2, 0, static_cast<int16_t>(width - ArrowWidth - 2), BoxHeight};
    bool highlighted = s.focused && !s.dropped;
    if (highlighted) {
        RECT sel{1, 1, static_cast<int16_t>(width - ArrowWidth), BoxHeight - 1};
        fillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
    }
    COLORREF ink = highlighted && colours.enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colours.ink;
    drawTextIn(dc, text, w.text, TextAlign::Left, ink);
    RECT arrow{static_cast<int16_t>(width - ArrowWidth), 0, static_cast<int16_t>(width), BoxHeight};
    fillSolid(dc, arrow, GetSysColor(COLOR_BTNFACE));
    frameSolid(dc, arrow, GetSysColor(COLOR_WINDOWFRAME));
    int cx = width - ArrowWidth / 2;
    // Four one-pixel rows, 8, 6, 4 and 2 pixels wide, make a triangle pointing down. At a width of
    // 100, cx is 92 and the first row runs from 88 up to, not including, 96.
    for (int row = 0; row < 4; ++row) {
        RECT line{static_cast<int16_t>(cx - 4 + row), static_cast<int16_t>(8 + row), static_cast<int16_t>(cx + 4 - row),
                  static_cast<int16_t>(9 + row)};
        fillSolid(dc, line, GetSysColor(colours.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
}

void paintList(HDC dc, const Combo& s, int width) {
    // Starts one pixel up, so that the list's top frame line falls on the box's bottom one instead
    // of doubling it.
    RECT list{0, BoxHeight - 1, static_cast<int16_t>(width), static_cast<int16_t>(BoxHeight + s.listHeight)};
    fillSolid(dc, list, GetSysColor(COLOR_WINDOW));
    frameSolid(dc, list, GetSysColor(COLOR_WINDOWFRAME));
    // Stops at the first row that would begin below the list: a height of 40 paints rows at
    // offsets 0, 16 and 32.
    for (int i = 0; i < count(s) && i * ItemHeight < s.listHeight; ++i) {
        RECT item{1, static_cast<int16_t>(BoxHeight + i * ItemHeight), static_cast<int16_t>(width - 1),
                  static_cast<int16_t>(BoxHeight + (i + 1) * ItemHeight)};
        if (i == s.hover) fillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        RECT label{3, item.top, item.right, item.bottom};
        drawTextIn(dc, label, s.items[static_cast<size_t>(i)], TextAlign::Left,
                   GetSysColor(i == s.hover ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
}

void Combo::paint(HWND, HDC dc, Window& w, const RECT&, const ControlColours& colours) {
    int width = clientWidth(w);
    paintBox(dc, w, *this, width, colours);
    if (dropped) paintList(dc, *this, width);
}

LRESULT mouse(HWND hwnd, Window& w, Combo& s, UINT message, LPARAM lParam) {
    int width = clientWidth(w);
    int item = itemAt(s, lParam, width);
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        // Moving the focus notifies parents, whose code may have destroyed this window.
        if (!findWindow(hwnd)) return 0;
        if (!s.dropped) {
            if (inBox(lParam, width)) drop(hwnd, s);
        } else if (inBox(lParam, width) || item < 0) {
            // A press on an item waits for the release to choose it; a press on the box or outside
            // the list closes it, since itemAt gives -1 for both.
            if (item < 0) closeUp(hwnd, s);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (s.dropped && item >= 0 && item != s.hover) {
            s.hover = item;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release over the box leaves the list open, so a click opens it and a press dragged
        // onto an item chooses that item in one movement.
        if (s.dropped && item >= 0) {
            select(hwnd, w, s, item, true);
            if (Combo* now = controlState<Combo>(hwnd)) closeUp(hwnd, *now);
        }
        return 0;
    default: return 0;
    }
}

void Combo::focusChanged(HWND hwnd, Window&, bool gained) {
    // Runs before the base sends CBN_KILLFOCUS, so the parent hears CBN_CLOSEUP first.
    if (!gained) closeUp(hwnd, *this);
}

void Combo::enableChanged(HWND hwnd, Window&, bool enabled) {
    // A disabled control must not go on holding the mouse capture.
    if (!enabled) closeUp(hwnd, *this);
}

// A text for the list from a message's lParam.
const char* itemText(LPARAM lParam) { return static_cast<const char*>(LParamToPointer(lParam)); }

LRESULT deleteItem(HWND hwnd, Window& w, Combo& s, int index) {
    if (index < 0 || index >= count(s)) return CB_ERR;
    s.items.erase(s.items.begin() + index);
    s.itemData.erase(s.itemData.begin() + index);
    // Deleting the selected item leaves no selection; deleting an earlier one moves the index
    // down, so 3 becomes 2 when item 1 goes. The parent is not notified either way.
    if (s.selection == index)
        s.selection = -1;
    else if (s.selection > index)
        --s.selection;
    syncText(w, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return count(s);
}

LRESULT resetContent(HWND hwnd, Window& w, Combo& s) {
    s.items.clear();
    s.itemData.clear();
    s.selection = -1;
    syncText(w, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT copyItem(const Combo& s, int index, char* buffer) {
    if (index < 0 || index >= count(s) || !buffer) return CB_ERR;
    const std::string& item = s.items[static_cast<size_t>(index)];
    // Copies the terminating zero too, but answers the length without it: "Abc" writes 4 bytes and
    // answers 3. No buffer size is passed, so the caller must provide the room.
    std::memcpy(buffer, item.c_str(), item.size() + 1);
    return static_cast<LRESULT>(item.size());
}

LRESULT findItem(HWND hwnd, Window& w, Combo& s, int after, const char* text, bool selectIt) {
    if (!text || !count(s)) return CB_ERR;
    int found = findPrefix(s, after, text, false);
    if (selectIt && found != CB_ERR) select(hwnd, w, s, found, false);
    return found;
}

// The CB_ messages: the list's items, the selection and the dropped state.
bool listMessage(HWND hwnd, Window& w, Combo& s, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    // The low word is read as signed, so 0xFFFF becomes -1: no selection for CB_SETCURSEL, the end
    // for CB_INSERTSTRING, a search from the top for CB_FINDSTRING.
    int index = static_cast<int16_t>(wParam);
    switch (message) {
    case CB_ADDSTRING: *answer = insert(w, s, -1, itemText(lParam)); return true;
    case CB_INSERTSTRING: *answer = insert(w, s, index, itemText(lParam)); return true;
    case CB_DELETESTRING: *answer = deleteItem(hwnd, w, s, index); return true;
    case CB_RESETCONTENT: *answer = resetContent(hwnd, w, s); return true;
    case CB_SETCURSEL:
        select(hwnd, w, s, index, false);
        *answer = index >= 0 && index < count(s) ? index : CB_ERR;
        return true;
    case CB_GETCURSEL: *answer = s.selection; return true;
    case CB_GETCOUNT: *answer = count(s); return true;
    case CB_GETLBTEXT: *answer = copyItem(s, index, static_cast<char*>(LParamToPointer(lParam))); return true;
    case CB_GETLBTEXTLEN:
        *answer =
            index >= 0 && index < count(s) ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].size()) : CB_ERR;
        return true;
    case CB_FINDSTRING:
    case CB_SELECTSTRING:
        *answer = findItem(hwnd, w, s, index, itemText(lParam), message == CB_SELECTSTRING);
        return true;
    case CB_SETITEMDATA:
    case CB_GETITEMDATA:
        if (index < 0 || index >= count(s)) {
            *answer = CB_ERR;
            return true;
        }
        if (message == CB_SETITEMDATA) s.itemData[static_cast<size_t>(index)] = lParam;
        *answer = s.itemData[static_cast<size_t>(index)];
        return true;
    case CB_SHOWDROPDOWN:
        if (wParam)
            drop(hwnd, s);
        else
            closeUp(hwnd, s);
        *answer = TRUE;
        return true;
    case CB_GETDROPPEDSTATE: *answer = s.dropped ? TRUE : FALSE; return true;
    default: return false;
    }
}

bool Combo::handle(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    switch (message) {
    case WM_CREATE: w.text.clear(); return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: *answer = mouse(hwnd, w, *this, message, lParam); return true;
    case WM_KEYDOWN: keyDown(hwnd, w, *this, wParam); return true;
    case WM_SYSKEYDOWN:
        // Other Alt combinations are declined, so they reach DefWindowProc through the base.
        if (wParam != VK_DOWN && wParam != VK_UP) return false;
        toggleDropped(hwnd, *this);
        return true;
    case WM_CHAR: {
        char prefix[2] = {static_cast<char>(wParam), 0};
        // Codes below 0x20, such as Enter and Escape, are not searched for. The search starts
        // after the selection, so repeating a letter cycles: in "Bern", "Bonn", "Cologne" with
        // "Bern" selected, b picks "Bonn" and another b returns to "Bern".
        int found = count(*this) && wParam >= 0x20 ? findPrefix(*this, selection, prefix, false) : CB_ERR;
        if (found != CB_ERR) select(hwnd, w, *this, found, true);
        return true;
    }
    case WM_SETTEXT: *answer = CB_ERR; return true;   // a drop-down list shows its selection only
    default: return listMessage(hwnd, w, *this, message, wParam, lParam, answer);
    }
}

}   // namespace

// The list's height is taken from the height the control was made with,
// before any message is answered.
LRESULT comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Combo* s = controlState<Combo>(hwnd);
    Window* w = findWindow(hwnd);
    if (!s || !w) return 0;
    initialise(hwnd, *w, *s);
    return runControl(hwnd, *s, message, wParam, lParam);
}

}   // namespace user
}   // namespace platform
