/* The list of kept pages: its rows, the selection and the keys. */
#include "page_list.h"

#include <algorithm>

#include "drawing.h"
#include "window_class.h"

namespace host {
namespace gui {
namespace {

// Keeps the scanned pages in order with one of them selected, paints them under a heading row, and
// tells the owner of changes by command id. Clicks and plain arrow keys end in select(), which
// clamps, scrolls and notifies; Delete and the Ctrl arrows only notify, leaving the change itself
// to the owner through removeSelected() and moveSelected(). selected_ is -1 exactly when there are
// no pages, and firstRow_ follows it through scrollToSelected().
const char* const ClassName = "KdPageList";
PageList* listOf = nullptr;   // the one list of the one host window

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (listOf && listOf->handle() == hwnd) return listOf->message(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}   // namespace

// Positions count from 0 but show from 1: position 1 with scan number 5 and 640 by 480 pixels
// reads "2: #5  640 x 480".
std::string describePage(const KeptPage& page, size_t position) {
    return std::to_string(position + 1) + ": #" + std::to_string(page.number) + "  " + std::to_string(page.width) +
           " x " + std::to_string(page.height);
}

bool PageList::create(HWND owner, HINSTANCE instance, PageListCommands commands) {
    if (!registerWindowClass(instance, ClassName, listProc, COLOR_WINDOW)) return false;
    owner_ = owner;
    commands_ = commands;
    listOf = this;
    window_ = CreateWindow(ClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, PageListWidth, 100, owner, 0,
                           instance, NULL);
    return window_ != 0;
}

void PageList::place(int x, int y, int width, int height) {
    MoveWindow(window_, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
               static_cast<int16_t>(height), TRUE);
}

int PageList::visibleRows() const {
    RECT r{};
    GetClientRect(window_, &r);
    // One row's height goes to the heading and a partial row at the bottom is not counted: a
    // client height of 100 gives 82 / 18 = 4. The minimum of 1 keeps the scrolling sums valid in a
    // very small window.
    return std::max(1, (r.bottom - PageRowHeight) / PageRowHeight);
}

// Sent, not posted: the owner's handler runs before this returns and may call back into the list,
// so callers bring their state up to date first.
void PageList::notify(WORD id) { SendMessage(owner_, WM_COMMAND, id, MAKELPARAM(window_, 0)); }

void PageList::scrollToSelected() {
    if (selected_ < firstRow_) firstRow_ = std::max(selected_, 0);
    // Scrolls just far enough to make the selection the last visible row: with 5 rows visible and
    // page 7 selected, firstRow_ becomes 3.
    if (selected_ >= firstRow_ + visibleRows()) firstRow_ = selected_ - visibleRows() + 1;
    InvalidateRect(window_, nullptr, TRUE);
}

void PageList::add(KeptPage page) {
    pages_.push_back(std::move(page));
    select(static_cast<int>(pages_.size()) - 1);
}

void PageList::select(int index) {
    if (pages_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    // Choosing the selected page again, or stepping past either end, repaints but sends no
    // notification.
    const bool changed = index != selected_;
    selected_ = index;
    scrollToSelected();
    if (changed) notify(commands_.selected);
}

KeptPage PageList::removeSelected() {
    // Needs a selection: with selected_ at -1, at() throws before anything has changed.
    KeptPage gone = pages_.at(selected_);
    pages_.erase(pages_.begin() + selected_);
    const int next = std::min(selected_, static_cast<int>(pages_.size()) - 1);
    // The following page usually takes over the same index, which select() would treat as no
    // change; -1 makes it notify. An emptied list is handled apart, because select() returns early
    // on it.
    selected_ = -1;
    if (next >= 0)
        select(next);
    else
        InvalidateRect(window_, nullptr, TRUE);
    if (next < 0) notify(commands_.selected);
    return gone;
}

void PageList::moveSelected(int step) {
    const int to = selected_ + step;
    // A move past either end, or without a selection, does nothing. A successful one sends no
    // notification, as the same page stays selected.
    if (selected_ < 0 || to < 0 || to >= static_cast<int>(pages_.size())) return;
    std::swap(pages_[selected_], pages_[to]);
    selected_ = to;
    scrollToSelected();
}

void PageList::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT r;
    GetClientRect(window_, &r);
    fillArea(dc, 0, 0, r.right, r.bottom, GetSysColor(COLOR_WINDOW));
    // A heading row: how many pages Save All As would write.
    fillArea(dc, 0, 0, r.right, PageRowHeight, GetSysColor(COLOR_BTNFACE));
    const std::string heading = pages_.size() == 1 ? "1 page" : std::to_string(pages_.size()) + " pages";
    drawLabel(dc, 4, 1, heading, GetSysColor(COLOR_BTNTEXT));
    for (int row = 0; row < visibleRows() && firstRow_ + row < static_cast<int>(pages_.size()); ++row) {
        const int index = firstRow_ + row, top = PageRowHeight * (row + 1);
        const bool lit = index == selected_;
        if (lit) fillArea(dc, 0, top, r.right, top + PageRowHeight, GetSysColor(COLOR_HIGHLIGHT));
        drawLabel(dc, 4, top + 1, describePage(pages_[index], static_cast<size_t>(index)),
                  GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    EndPaint(window_, &ps);
}

LRESULT PageList::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(window_);
        // The heading takes the first row, hence the 1 subtracted: y = 40 gives 40 / 18 - 1 = row
        // 1, and a click on the heading gives -1 and is ignored.
        const int row = static_cast<int16_t>(HIWORD(lParam)) / PageRowHeight - 1;
        if (row >= 0 && firstRow_ + row < static_cast<int>(pages_.size())) select(firstRow_ + row);
        return 0;
    }
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        if (wParam == VK_UP || wParam == VK_DOWN) {
            const int step = wParam == VK_UP ? -1 : 1;
            if (control)
                notify(step < 0 ? commands_.moveUp : commands_.moveDown);
            else if (selected_ >= 0)
                select(selected_ + step);
        } else if (wParam == VK_HOME || wParam == VK_END) {
            select(wParam == VK_HOME ? 0 : static_cast<int>(pages_.size()) - 1);
        } else if (wParam == VK_DELETE && selected_ >= 0) {
            notify(commands_.remove);
        }
        return 0;
    }
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

}   // namespace gui
}   // namespace host
