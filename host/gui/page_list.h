/*
 * The pages kept in the host window: a list beside the page view, one row
 * for each page scanned since the window opened, in the order they will be
 * saved.  A click or Up and Down selects a page (the view shows it), Delete
 * removes the selected one, Ctrl+Up and Ctrl+Down move it.  Each change
 * reaches the owner as WM_COMMAND with one of the ids given to create, as a
 * control's notification would.
 */
#ifndef HOST_GUI_PAGE_LIST_H
#define HOST_GUI_PAGE_LIST_H

#include <string>
#include <vector>

#include "platform.h"

namespace host {
namespace gui {

constexpr int PageListWidth = 168;
constexpr int PageRowHeight = 18;

struct KeptPage {
    std::string scanFile;   // the driver's file, for Save As
    std::string bitmap;     // HDRTRIM's plain bitmap of it, which the view shows
    long number = 0;        // in the order the window kept them (the list shows it beside the position)
    int width = 0, height = 0, bitsPerPixel = 0;
};

struct PageListCommands {
    WORD selected = 0, remove = 0, moveUp = 0, moveDown = 0;
};

class PageList {
public:
    bool create(HWND owner, HINSTANCE instance, PageListCommands commands);
    HWND handle() const { return window_; }
    void place(int x, int y, int width, int height);

    const std::vector<KeptPage>& pages() const { return pages_; }
    // -1 when the list is empty.
    int selected() const { return selected_; }
    const KeptPage* selectedPage() const { return selected_ < 0 ? nullptr : &pages_[selected_]; }
    void add(KeptPage page);   // at the end, selected
    void select(int index);
    // The selected page leaves the list (its files are the caller's); the next one is selected.
    KeptPage removeSelected();
    // The selected page one place towards the start (-1) or the end (+1).
    void moveSelected(int step);

    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void notify(WORD id);
    void paint();
    void scrollToSelected();
    int visibleRows() const;

    HWND owner_ = 0, window_ = 0;
    PageListCommands commands_;
    std::vector<KeptPage> pages_;
    int selected_ = -1;
    int firstRow_ = 0;   // the row at the top when the list is longer than the window
};

// A row of the list: the page's position and scan number, and its size.
std::string describePage(const KeptPage& page, size_t position);

}   // namespace gui
}   // namespace host

#endif
