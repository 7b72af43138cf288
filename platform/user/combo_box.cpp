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

#include "platform/gdi.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

constexpr int BoxHeight = 20;
constexpr int ItemHeight = 16;
constexpr int ArrowWidth = 16;

struct ComboState : ControlState {
    std::vector<std::string> items;
    std::vector<LPARAM> itemData;
    int selection = -1;
    int hover = -1;
    bool dropped = false;
    bool focused = false;
    bool initialised = false;
    int listHeight = 0;   // pixels of the dropped list
};

int count(const ComboState& s) { return static_cast<int>(s.items.size()); }

void initialise(HWND hwnd, Window& w, ComboState& s) {
    if (s.initialised) return;
    s.initialised = true;
    s.listHeight = std::max(w.height - BoxHeight, ItemHeight);
    w.height = BoxHeight;
}

void syncText(Window& w, const ComboState& s) {
    w.text = s.selection >= 0 && s.selection < count(s) ? s.items[static_cast<size_t>(s.selection)] : "";
}

void select(HWND hwnd, Window& w, ComboState& s, int index, bool notify) {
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

void drop(HWND hwnd, ComboState& s) {
    if (s.dropped) return;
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

void closeUp(HWND hwnd, ComboState& s) {
    if (!s.dropped) return;
    Window* w = findWindow(hwnd);
    if (!w) return;
    s.dropped = false;
    ScreenRect list = windowScreenRect(*w);
    w->height = BoxHeight;
    list.top = windowScreenRect(*w).bottom;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (isShown(hwnd)) exposeScreenArea(list);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, CBN_CLOSEUP);
}

void toggleDropped(HWND hwnd, ComboState& s) {
    if (s.dropped)
        closeUp(hwnd, s);
    else
        drop(hwnd, s);
}

// The list item under a client point, or -1.
int itemAt(const ComboState& s, LPARAM lParam, int width) {
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    if (!s.dropped || x < 0 || x >= width || y < BoxHeight || y >= BoxHeight + s.listHeight) return -1;
    int index = (y - BoxHeight) / ItemHeight;
    return index < count(s) ? index : -1;
}

bool inBox(LPARAM lParam, int width) {
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= 0 && x < width && y >= 0 && y < BoxHeight;
}

int findPrefix(const ComboState& s, int after, const char* prefix, bool exact) {
    size_t length = std::strlen(prefix);
    for (int step = 1; step <= count(s); ++step) {
        int i = ((after + step) % count(s) + count(s)) % count(s);
        const std::string& item = s.items[static_cast<size_t>(i)];
        bool hit = exact ? strcasecmp(item.c_str(), prefix) == 0 : strncasecmp(item.c_str(), prefix, length) == 0;
        if (hit) return i;
    }
    return CB_ERR;
}

LRESULT insert(Window& w, ComboState& s, int index, const char* text) {
    if (!text) text = "";
    if (index < 0 || index > count(s)) index = count(s);
    if ((w.style & CBS_SORT) && index == count(s)) {
        index = 0;
        while (index < count(s) && strcasecmp(s.items[static_cast<size_t>(index)].c_str(), text) <= 0) ++index;
    }
    s.items.insert(s.items.begin() + index, text);
    s.itemData.insert(s.itemData.begin() + index, 0);
    if (s.selection >= index) ++s.selection;
    return index;
}

void keyDown(HWND hwnd, Window& w, ComboState& s, WPARAM key) {
    int last = count(s) - 1;
    switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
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
    if (ComboState* now = controlState<ComboState>(hwnd)) now->hover = now->selection;
}

void paint(HWND hwnd) {
    Window* w = findWindow(hwnd);
    ComboState* s = controlState<ComboState>(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w && s) {
        bool enabled = IsWindowEnabled(hwnd) != 0;
        int width = clientWidth(*w);
        RECT box{0, 0, static_cast<int16_t>(width), BoxHeight};
        fillSolid(dc, box, GetSysColor(COLOR_WINDOW));
        frameSolid(dc, box, GetSysColor(COLOR_WINDOWFRAME));
        RECT text{2, 0, static_cast<int16_t>(width - ArrowWidth - 2), BoxHeight};
        bool highlighted = s->focused && !s->dropped;
        if (highlighted) {
            RECT sel{1, 1, static_cast<int16_t>(width - ArrowWidth), BoxHeight - 1};
            fillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
        }
        if (highlighted && enabled)
            drawTextIn(dc, text, w->text, TextAlign::Left, GetSysColor(COLOR_HIGHLIGHTTEXT));
        else
            drawText(dc, text, w->text, TextAlign::Left, enabled);
        RECT arrow{static_cast<int16_t>(width - ArrowWidth), 0, static_cast<int16_t>(width), BoxHeight};
        fillSolid(dc, arrow, GetSysColor(COLOR_BTNFACE));
        frameSolid(dc, arrow, GetSysColor(COLOR_WINDOWFRAME));
        int cx = width - ArrowWidth / 2;
        for (int row = 0; row < 4; ++row) {
            RECT line{static_cast<int16_t>(cx - 4 + row), static_cast<int16_t>(8 + row),
                      static_cast<int16_t>(cx + 4 - row), static_cast<int16_t>(9 + row)};
            fillSolid(dc, line, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        }
        if (s->dropped) {
            RECT list{0, BoxHeight - 1, static_cast<int16_t>(width), static_cast<int16_t>(BoxHeight + s->listHeight)};
            fillSolid(dc, list, GetSysColor(COLOR_WINDOW));
            frameSolid(dc, list, GetSysColor(COLOR_WINDOWFRAME));
            for (int i = 0; i < count(*s) && i * ItemHeight < s->listHeight; ++i) {
                RECT item{1, static_cast<int16_t>(BoxHeight + i * ItemHeight), static_cast<int16_t>(width - 1),
                          static_cast<int16_t>(BoxHeight + (i + 1) * ItemHeight)};
                if (i == s->hover) fillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
                RECT label{3, item.top, item.right, item.bottom};
                drawTextIn(dc, label, s->items[static_cast<size_t>(i)], TextAlign::Left,
                           GetSysColor(i == s->hover ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            }
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT mouse(HWND hwnd, Window& w, ComboState& s, UINT message, LPARAM lParam) {
    int width = clientWidth(w);
    int item = itemAt(s, lParam, width);
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (!findWindow(hwnd)) return 0;
        if (!s.dropped) {
            if (inBox(lParam, width)) drop(hwnd, s);
        } else if (inBox(lParam, width) || item < 0) {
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
        if (s.dropped && item >= 0) {
            select(hwnd, w, s, item, true);
            if (ComboState* now = controlState<ComboState>(hwnd)) closeUp(hwnd, *now);
        }
        return 0;
    default: return 0;
    }
}

}   // namespace

LRESULT comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = controlState<ComboState>(hwnd);
    Window* w = findWindow(hwnd);
    if (!s || !w) return 0;
    initialise(hwnd, *w, *s);
    switch (message) {
    case WM_CREATE: w->text.clear(); return 0;
    case WM_GETDLGCODE: return s->dropped ? DLGC_WANTARROWS | DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return mouse(hwnd, *w, *s, message, lParam);
    case WM_KEYDOWN: keyDown(hwnd, *w, *s, wParam); return 0;
    case WM_SYSKEYDOWN:
        if (wParam != VK_DOWN && wParam != VK_UP) return DefWindowProc(hwnd, message, wParam, lParam);
        toggleDropped(hwnd, *s);
        return 0;
    case WM_CHAR: {
        char prefix[2] = {static_cast<char>(wParam), 0};
        int found = count(*s) && wParam >= 0x20 ? findPrefix(*s, s->selection, prefix, false) : CB_ERR;
        if (found != CB_ERR) select(hwnd, *w, *s, found, true);
        return 0;
    }
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        closeUp(hwnd, *s);
        if (findWindow(hwnd)) notifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (!wParam) closeUp(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: return CB_ERR;   // a drop-down list shows its selection only
    case CB_ADDSTRING: return insert(*w, *s, -1, static_cast<const char*>(LParamToPointer(lParam)));
    case CB_INSERTSTRING:
        return insert(*w, *s, static_cast<int16_t>(wParam), static_cast<const char*>(LParamToPointer(lParam)));
    case CB_DELETESTRING: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= count(*s)) return CB_ERR;
        s->items.erase(s->items.begin() + index);
        s->itemData.erase(s->itemData.begin() + index);
        if (s->selection == index)
            s->selection = -1;
        else if (s->selection > index)
            --s->selection;
        syncText(*w, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return count(*s);
    }
    case CB_RESETCONTENT:
        s->items.clear();
        s->itemData.clear();
        s->selection = -1;
        syncText(*w, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case CB_SETCURSEL: {
        int index = static_cast<int16_t>(wParam);
        select(hwnd, *w, *s, index, false);
        return index >= 0 && index < count(*s) ? index : CB_ERR;
    }
    case CB_GETCURSEL: return s->selection;
    case CB_GETCOUNT: return count(*s);
    case CB_GETLBTEXT: {
        int index = static_cast<int16_t>(wParam);
        char* buffer = static_cast<char*>(LParamToPointer(lParam));
        if (index < 0 || index >= count(*s) || !buffer) return CB_ERR;
        const std::string& item = s->items[static_cast<size_t>(index)];
        std::memcpy(buffer, item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case CB_GETLBTEXTLEN: {
        int index = static_cast<int16_t>(wParam);
        return index >= 0 && index < count(*s) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].size())
                                               : CB_ERR;
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
        const char* text = static_cast<const char*>(LParamToPointer(lParam));
        if (!text || !count(*s)) return CB_ERR;
        int found = findPrefix(*s, static_cast<int16_t>(wParam), text, false);
        if (message == CB_SELECTSTRING && found != CB_ERR) select(hwnd, *w, *s, found, false);
        return found;
    }
    case CB_SETITEMDATA:
    case CB_GETITEMDATA: {
        int index = static_cast<int16_t>(wParam);
        if (index < 0 || index >= count(*s)) return CB_ERR;
        if (message == CB_SETITEMDATA) s->itemData[static_cast<size_t>(index)] = lParam;
        return s->itemData[static_cast<size_t>(index)];
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            drop(hwnd, *s);
        else
            closeUp(hwnd, *s);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case WM_PAINT: paint(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}   // namespace user
}   // namespace platform
