/* The menu bar and its drop-down lists. */
#include "menu_bar.h"

#include <algorithm>

#include "drawing.h"
#include "window_class.h"

namespace host {
namespace gui {
namespace {

// Puts up a strip of titles and, below the open one, a popup list, both painted here and both
// served by the single MenuBar that barOf points at. A press on a title leads from barMessage to
// open(), which creates the popup and gives it the mouse capture and the focus, so input then
// arrives at dropDownMessage until close(). A chosen item goes through choose(), which closes the
// list and posts the item's id to the owner. openMenu_ and highlighted_ describe the list only
// while dropDown_ is non-zero, and create() must have succeeded before a menu is opened.
const char* const BarClass = "KdMenuBar";
const char* const DropDownClass = "KdMenuDropDown";
constexpr int CellWidth = 8;   // the system font's cell
constexpr int TitlePadding = 8;

MenuBar* barOf = nullptr;   // the one menu bar of the one host window

// While create() is still inside CreateWindow, bar_ is 0 and no handle matches, so the creation
// messages fall through to DefWindowProc.
LRESULT barProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (barOf && barOf->handle() == hwnd) return barOf->barMessage(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Asks isOpen() instead of comparing handles. dropDown_ is 0 both while open() is inside
// CreateWindow and once close() has begun destroying the window, so those messages go to
// DefWindowProc with their own hwnd and never reach a method that would work on a zero handle.
LRESULT dropDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (barOf && barOf->isOpen()) return barOf->dropDownMessage(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int textWidth(const std::string& text) { return static_cast<int>(text.size()) * CellWidth; }

}   // namespace

bool MenuBar::create(HWND owner, HINSTANCE instance, std::vector<Menu> menus) {
    if (!registerWindowClass(instance, BarClass, barProc, COLOR_MENU) ||
        !registerWindowClass(instance, DropDownClass, dropDownProc, COLOR_MENU))
        return false;
    owner_ = owner;
    instance_ = instance;
    menus_ = std::move(menus);
    // A plain pointer that is not cleared here again, so this object must stay at the same address
    // for as long as its windows receive messages.
    barOf = this;
    bar_ = CreateWindow(BarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, MenuBarHeight, owner, 0, instance, NULL);
    return bar_ != 0;
}

void MenuBar::place(int width) { MoveWindow(bar_, 0, 0, static_cast<int16_t>(width), MenuBarHeight, TRUE); }

int MenuBar::titleLeft(size_t menu) const {
    int x = 0;
    for (size_t i = 0; i < menu && i < menus_.size(); ++i) x += titleWidth(i);
    return x;
}

// A four-letter title takes 4 * 8 + 2 * 8 = 48 pixels, so the one after it starts 48 further
// right. Painting, the click test in barMessage and titleRect all use these figures, which keeps
// what is drawn and what is hit in step.
int MenuBar::titleWidth(size_t menu) const { return textWidth(menus_[menu].title) + 2 * TitlePadding; }

int MenuBar::dropDownWidth(size_t menu) const {
    int widest = 0;
    for (const MenuItem& item : menus_[menu].items) widest = std::max(widest, textWidth(item.text));
    // paintDropDown starts the text two cells in, which leaves the left margin for the check mark;
    // the other two cells are room on the right.
    return widest + 4 * CellWidth;
}

RECT MenuBar::titleRect(size_t menu) const {
    POINT origin{0, 0};
    ClientToScreen(bar_, &origin);
    int left = origin.x + titleLeft(menu);
    return RECT{static_cast<int16_t>(left), origin.y, static_cast<int16_t>(left + titleWidth(menu)),
                static_cast<int16_t>(origin.y + MenuBarHeight)};
}

void MenuBar::open(size_t menu) {
    // Comes before the range check, so at most one list exists and an index out of range simply
    // leaves none open.
    close();
    if (menu >= menus_.size()) return;
    openMenu_ = menu;
    highlighted_ = -1;
    RECT title = titleRect(menu);
    int height = static_cast<int>(menus_[menu].items.size()) * MenuItemHeight + 4;
    dropDown_ = CreateWindow(DropDownClass, "", WS_POPUP | WS_BORDER | WS_VISIBLE, title.left, title.bottom,
                             static_cast<int16_t>(dropDownWidth(menu)), static_cast<int16_t>(height), owner_, 0,
                             instance_, NULL);
    InvalidateRect(bar_, nullptr, TRUE);
    if (!dropDown_) return;
    // The capture delivers presses outside the list to dropDownMessage, which closes on them; the
    // focus delivers the arrow keys, Return and Escape.
    SetCapture(dropDown_);
    SetFocus(dropDown_);
}

void MenuBar::close() {
    if (!dropDown_) return;
    HWND closing = dropDown_;
    // Cleared before the window is destroyed, so that messages sent meanwhile find isOpen() false
    // and a nested close() returns at once.
    dropDown_ = 0;
    if (GetCapture() == closing) ReleaseCapture();
    DestroyWindow(closing);
    InvalidateRect(bar_, nullptr, TRUE);
    SetFocus(owner_);
}

int MenuBar::itemAt(int y) const {
    // Rows start 2 pixels down, as in paintDropDown: y = 20 gives 18 / 18 = row 1. Division rounds
    // towards zero, so y = 1 would give row 0, hence the separate test of y below. Separators and
    // disabled items also count as no item.
    int index = (y - 2) / MenuItemHeight;
    const auto& items = menus_[openMenu_].items;
    if (y < 2 || index < 0 || index >= static_cast<int>(items.size())) return -1;
    return items[index].text.empty() || !items[index].enabled ? -1 : index;
}

void MenuBar::choose(int item) {
    WORD id = menus_[openMenu_].items[item].id;
    close();
    // As a menu's command: posted, so that the drop-down is gone before it runs.
    PostMessage(owner_, WM_COMMAND, id, 0);
}

void MenuBar::paintBar() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar_, &ps);
    RECT r;
    GetClientRect(bar_, &r);
    fillArea(dc, 0, 0, r.right, MenuBarHeight - 1, GetSysColor(COLOR_MENU));
    fillArea(dc, 0, MenuBarHeight - 1, r.right, MenuBarHeight, GetSysColor(COLOR_WINDOWFRAME));
    for (size_t i = 0; i < menus_.size(); ++i) {
        // openMenu_ keeps its value after close(), so it marks a title as open only together with
        // dropDown_.
        bool open = dropDown_ && openMenu_ == i;
        int left = titleLeft(i);
        if (open) fillArea(dc, left, 0, left + titleWidth(i), MenuBarHeight - 1, GetSysColor(COLOR_HIGHLIGHT));
        drawLabel(dc, left + TitlePadding, 2, menus_[i].title,
                  GetSysColor(open ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    EndPaint(bar_, &ps);
}

void MenuBar::paintDropDown() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dropDown_, &ps);
    RECT r;
    GetClientRect(dropDown_, &r);
    fillArea(dc, 0, 0, r.right, r.bottom, GetSysColor(COLOR_MENU));
    const auto& items = menus_[openMenu_].items;
    for (size_t i = 0; i < items.size(); ++i) {
        int top = 2 + static_cast<int>(i) * MenuItemHeight;
        if (items[i].text.empty()) {
            fillArea(dc, 2, top + MenuItemHeight / 2, r.right - 2, top + MenuItemHeight / 2 + 1,
                     GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        bool lit = static_cast<int>(i) == highlighted_;
        if (lit) fillArea(dc, 0, top, r.right, top + MenuItemHeight, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF colour =
            !items[i].enabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        if (items[i].checked) {
            // A check mark in the margin.
            HPEN pen = CreatePen(0, 2, colour);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveTo(dc, 5, static_cast<int16_t>(top + 9));
            LineTo(dc, 8, static_cast<int16_t>(top + 13));
            LineTo(dc, 14, static_cast<int16_t>(top + 4));
            // The pen has to be out of the device context before it can be deleted.
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        drawLabel(dc, 2 * CellWidth, top + 1, items[i].text, colour);
    }
    EndPaint(dropDown_, &ps);
}

LRESULT MenuBar::barMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paintBar(); return 0;
    case WM_LBUTTONDOWN: {
        int x = static_cast<int16_t>(LOWORD(lParam));
        for (size_t i = 0; i < menus_.size(); ++i) {
            if (x >= titleLeft(i) && x < titleLeft(i) + titleWidth(i)) {
                open(i);
                return 0;
            }
        }
        return 0;
    }
    default: return DefWindowProc(bar_, message, wParam, lParam);
    }
}

LRESULT MenuBar::dropDownMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND self = dropDown_;
    switch (message) {
    case WM_PAINT: paintDropDown(); return 0;
    case WM_MOUSEMOVE: {
        int item = itemAt(static_cast<int16_t>(HIWORD(lParam)));
        RECT r;
        GetClientRect(self, &r);
        int x = static_cast<int16_t>(LOWORD(lParam));
        // With the capture, moves beside the list arrive too. itemAt judges only y, so x is tested
        // here, and leaving the list drops the highlight.
        if (x < 0 || x >= r.right) item = -1;
        if (item != highlighted_) {
            highlighted_ = item;
            InvalidateRect(self, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // Signed, because under capture a point left of or above the list has negative
        // coordinates.
        int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        RECT r;
        GetClientRect(self, &r);
        bool inside = x >= 0 && x < r.right && y >= 0 && y < r.bottom;
        if (!inside) {
            // A press outside closes the list; on another title it opens that one.
            if (message == WM_LBUTTONDOWN) {
                POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
                ClientToScreen(self, &p);
                // The count stands for "no title hit". The capture keeps this press from the bar,
                // so the titles are tested here, in screen coordinates. The open menu's own title
                // ends in close(), so a second press on it shuts the list.
                size_t menu = menus_.size();
                for (size_t i = 0; i < menus_.size(); ++i) {
                    RECT t = titleRect(i);
                    if (p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom) menu = i;
                }
                if (menu < menus_.size() && menu != openMenu_)
                    open(menu);
                else
                    close();
            }
            return 0;
        }
        // Items are chosen on release, not on the press. The release of the click that opened the
        // list also arrives here, but over the title it is outside and has been ignored above;
        // dragged down onto an item, it chooses that item.
        if (message == WM_LBUTTONUP) {
            int item = itemAt(y);
            if (item >= 0) choose(item);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const auto& items = menus_[openMenu_].items;
        int count = static_cast<int>(items.size());
        if (wParam == VK_ESCAPE) {
            close();
        } else if (wParam == VK_RETURN && highlighted_ >= 0) {
            choose(highlighted_);
        } else if (wParam == VK_DOWN || wParam == VK_UP) {
            int step = wParam == VK_DOWN ? 1 : -1, item = highlighted_;
            for (int tries = 0; tries < count; ++tries) {
                // Adding count lets the step wrap both ways: with 5 items, Down from 4 gives 10 %
                // 5 = 0 and Up from 0 gives 4 % 5 = 4.
                item = (item + step + count) % count;
                if (!items[item].text.empty() && items[item].enabled) break;
            }
            highlighted_ = item;
            InvalidateRect(self, nullptr, FALSE);
        } else if (wParam == VK_LEFT || wParam == VK_RIGHT) {
            size_t n = menus_.size();
            // Going left adds n - 1, since the index is unsigned and must not drop below zero:
            // with 3 menus, left from 0 gives 2 % 3 = 2.
            open((openMenu_ + (wParam == VK_RIGHT ? 1 : n - 1)) % n);
        }
        return 0;
    }
    default: return DefWindowProc(self, message, wParam, lParam);
    }
}

}   // namespace gui
}   // namespace host
