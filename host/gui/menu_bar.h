/*
 * The host window's menu: a bar of menu titles across the top of its client
 * area and, for the title clicked, a drop-down list of its items.  The
 * platform has no menus of its own, so the bar draws itself; an item chosen
 * reaches the host window as WM_COMMAND with the item's id, as a menu's
 * command did.  A drop-down closes on a click outside it or on Escape.
 */
#ifndef HOST_GUI_MENU_BAR_H
#define HOST_GUI_MENU_BAR_H

#include <string>
#include <vector>

#include "platform.h"

namespace host {
namespace gui {

constexpr int MenuBarHeight = 20;
constexpr int MenuItemHeight = 18;

struct MenuItem {
    std::string text;   // "" for a separator
    WORD id = 0;
    bool enabled = true;
    bool checked = false;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

class MenuBar {
public:
    bool create(HWND owner, HINSTANCE instance, std::vector<Menu> menus);
    HWND handle() const { return bar_; }
    void place(int width);
    std::vector<Menu>& menus() { return menus_; }
    // Screen rectangle of a menu's title and of an item of the open drop-down, for tests and scripts.
    RECT titleRect(size_t menu) const;
    void open(size_t menu);
    void close();
    bool isOpen() const { return dropDown_ != 0; }

    LRESULT barMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dropDownMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    int titleLeft(size_t menu) const;
    int titleWidth(size_t menu) const;
    int dropDownWidth(size_t menu) const;
    int itemAt(int y) const;
    void choose(int item);
    void paintBar();
    void paintDropDown();

    HWND owner_ = 0, bar_ = 0, dropDown_ = 0;
    HINSTANCE instance_ = 0;
    std::vector<Menu> menus_;
    size_t openMenu_ = 0;
    int highlighted_ = -1;
};

}   // namespace gui
}   // namespace host

#endif
