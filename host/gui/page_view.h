/*
 * The page view of the host window: the selected page at a zoom, with the
 * window's scroll bars, the wheel and the keys (arrows, Page Up and Down,
 * Home, End) to move over it.  Zoom in and out step through the usual
 * percentages; fit shows the whole page in the view, however large it is.
 * A bar is shown only while the page is larger than the view that way.
 */
#ifndef HOST_GUI_PAGE_VIEW_H
#define HOST_GUI_PAGE_VIEW_H

#include "page_picture.h"
#include "platform.h"

namespace host {
namespace gui {

constexpr int WheelStep = 48;   // view pixels per notch of the wheel

class PageView {
public:
    // Registers the class (once) and creates the view as a child of parent.
    bool create(HWND parent, HINSTANCE instance);
    HWND handle() const { return window_; }
    void place(int x, int y, int width, int height);

    void show(PagePicture picture);   // a new page, fitted to the view
    const PagePicture& picture() const { return picture_; }
    void zoomIn();
    void zoomOut();
    void fit();
    double zoomPercent() const { return zoom_ * 100; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void setZoom(double zoom);
    void updateBars();
    void scrollTo(int x, int y);
    void scrollBy(int bar, WPARAM code, int thumb);
    void key(WPARAM key);
    void paint();
    int clientWidth() const;
    int clientHeight() const;
    int zoomedWidth() const { return static_cast<int>(picture_.width * zoom_); }
    int zoomedHeight() const { return static_cast<int>(picture_.height * zoom_); }

    HWND window_ = 0;
    PagePicture picture_;
    double zoom_ = 1;   // view pixels per page pixel
    int scrollX_ = 0, scrollY_ = 0;
    // The bars count in steps of this many view pixels, so that a page wider
    // or taller than a bar's 16-bit range is still reached whole.
    int barStepX_ = 1, barStepY_ = 1;
};

}   // namespace gui
}   // namespace host

#endif
