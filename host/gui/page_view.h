/*
 * The page view of the host window: the last scanned page at a zoom, with
 * scroll bars and the wheel to move over it.  Zoom in and out step through
 * the usual percentages; fit shows the whole page in the view.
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
    int zoomPercent() const { return zoom_; }
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void setZoom(int percent);
    void updateBars();
    void scrollTo(int x, int y);
    void scrollBy(int bar, WPARAM code, int thumb);
    void paint();
    int clientWidth() const;
    int clientHeight() const;
    int zoomedWidth() const { return picture_.width * zoom_ / 100; }
    int zoomedHeight() const { return picture_.height * zoom_ / 100; }

    HWND window_ = 0;
    PagePicture picture_;
    int zoom_ = 100;
    int scrollX_ = 0, scrollY_ = 0;
};

}   // namespace gui
}   // namespace host

#endif
