/* The page view: painting at the zoom, the scroll bars and the wheel. */
#include "page_view.h"

#include <algorithm>
#include <iterator>

#include "window_class.h"

namespace host {
namespace gui {
namespace {

const char* const ClassName = "KdPageView";
constexpr double ZoomSteps[] = {0.10, 0.25, 1 / 3.0, 0.50, 2 / 3.0, 1, 1.5, 2, 3, 4};
constexpr double SmallestZoom = 0.001;   // fit goes as low as a page needs
constexpr int LineStep = 16;
constexpr int BarRange = 32767;

int barStep(int extent) { return extent <= BarRange ? 1 : (extent + BarRange - 1) / BarRange; }

PageView* viewOf = nullptr;   // the one view of the one host window

LRESULT viewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // While CreateWindow runs, window_ is not yet set, so messages sent during creation go to
    // DefWindowProc.
    if (viewOf && viewOf->handle() == hwnd) return viewOf->handle(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}   // namespace

bool PageView::create(HWND parent, HINSTANCE instance) {
    if (!registerWindowClass(instance, ClassName, viewProc, COLOR_APPWORKSPACE)) return false;
    viewOf = this;
    window_ = CreateWindow(ClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, 0, 0, 100, 100,
                           parent, 0, instance, NULL);
    return window_ != 0;
}

void PageView::place(int x, int y, int width, int height) {
    MoveWindow(window_, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
               static_cast<int16_t>(height), TRUE);
    // The zoom stays as it was; only the scroll limits follow the new size.
    updateBars();
}

int PageView::clientWidth() const {
    RECT r{};
    GetClientRect(window_, &r);
    return r.right - r.left;
}

int PageView::clientHeight() const {
    RECT r{};
    GetClientRect(window_, &r);
    return r.bottom - r.top;
}

void PageView::show(PagePicture picture) {
    picture_ = std::move(picture);
    scrollX_ = scrollY_ = 0;
    if (picture_.empty()) {
        updateBars();
        InvalidateRect(window_, nullptr, TRUE);
    }
    fit();
}

void PageView::setZoom(double zoom) {
    // The point in the middle of the view stays in the middle.
    const double centreX = (scrollX_ + clientWidth() / 2) / zoom_, centreY = (scrollY_ + clientHeight() / 2) / zoom_;
    zoom_ = std::clamp(zoom, SmallestZoom, ZoomSteps[std::size(ZoomSteps) - 1]);
    updateBars();
    scrollX_ = static_cast<int>(centreX * zoom_) - clientWidth() / 2;
    scrollY_ = static_cast<int>(centreY * zoom_) - clientHeight() / 2;
    updateBars();
    InvalidateRect(window_, nullptr, TRUE);
}

// The steps differ by a third at least; a zoom near a step counts as on it.
void PageView::zoomIn() {
    for (double step : ZoomSteps)
        if (step > zoom_ * 1.01) return setZoom(step);
}

void PageView::zoomOut() {
    for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
        if (*it < zoom_ / 1.01) return setZoom(*it);
}

void PageView::fit() {
    if (picture_.empty()) return;
    // The whole page within the view with neither bar shown.
    RECT r{};
    GetWindowRect(window_, &r);
    const int width = r.right - r.left - 2, height = r.bottom - r.top - 2;   // inside the border
    const double zoom =
        std::min(static_cast<double>(width) / picture_.width, static_cast<double>(height) / picture_.height);
    scrollX_ = scrollY_ = 0;
    setZoom(std::min(zoom, 1.0 * ZoomSteps[std::size(ZoomSteps) - 1]));
}

// Which bars the zoomed page needs, reckoned from the window's whole inside
// (a bar takes room from the other direction), then their ranges in steps.
void PageView::updateBars() {
    RECT r{};
    GetWindowRect(window_, &r);
    int width = r.right - r.left - 2, height = r.bottom - r.top - 2;
    const int BarThickness = GetSystemMetrics(SM_CXVSCROLL);   // and the horizontal bar's height
    const bool across = zoomedWidth() > width || (zoomedHeight() > height && zoomedWidth() > width - BarThickness);
    const bool down = zoomedHeight() > height || (across && zoomedHeight() > height - BarThickness);
    if (across) height -= BarThickness;
    if (down) width -= BarThickness;
    const int maxX = std::max(0, zoomedWidth() - width), maxY = std::max(0, zoomedHeight() - height);
    scrollX_ = std::clamp(scrollX_, 0, maxX);
    scrollY_ = std::clamp(scrollY_, 0, maxY);
    barStepX_ = barStep(maxX);
    barStepY_ = barStep(maxY);
    // An empty range hides the bar, which gives its room back to the view.
    SetScrollRange(window_, SB_HORZ, 0, static_cast<int16_t>((maxX + barStepX_ - 1) / barStepX_), FALSE);
    SetScrollRange(window_, SB_VERT, 0, static_cast<int16_t>((maxY + barStepY_ - 1) / barStepY_), FALSE);
    SetScrollPos(window_, SB_HORZ, static_cast<int16_t>(scrollX_ / barStepX_), TRUE);
    SetScrollPos(window_, SB_VERT, static_cast<int16_t>(scrollY_ / barStepY_), TRUE);
}

void PageView::scrollTo(int x, int y) {
    int oldX = scrollX_, oldY = scrollY_;
    scrollX_ = x;
    scrollY_ = y;
    updateBars();
    // Compared after the clamp, so scrolling against an end does not repaint.
    if (scrollX_ != oldX || scrollY_ != oldY) InvalidateRect(window_, nullptr, FALSE);
}

void PageView::scrollBy(int bar, WPARAM code, int thumb) {
    int page = bar == SB_HORZ ? clientWidth() : clientHeight();
    int at = bar == SB_HORZ ? scrollX_ : scrollY_;
    switch (code) {
    case SB_LINEUP: at -= LineStep; break;
    case SB_LINEDOWN: at += LineStep; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = thumb * (bar == SB_HORZ ? barStepX_ : barStepY_); break;
    case SB_TOP: at = 0; break;
    case SB_BOTTOM: at = 1 << 30; break;
    default: return;
    }
    if (bar == SB_HORZ)
        scrollTo(at, scrollY_);
    else
        scrollTo(scrollX_, at);
}

void PageView::key(WPARAM key) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_UP: scrollBy(SB_VERT, SB_LINEUP, 0); break;
    case VK_DOWN: scrollBy(SB_VERT, SB_LINEDOWN, 0); break;
    case VK_LEFT: scrollBy(SB_HORZ, SB_LINEUP, 0); break;
    case VK_RIGHT: scrollBy(SB_HORZ, SB_LINEDOWN, 0); break;
    case VK_PRIOR: scrollBy(control ? SB_HORZ : SB_VERT, SB_PAGEUP, 0); break;
    case VK_NEXT: scrollBy(control ? SB_HORZ : SB_VERT, SB_PAGEDOWN, 0); break;
    // Home and End: the top or the bottom of the page; with Ctrl its left or right edge as well.
    case VK_HOME: scrollTo(control ? 0 : scrollX_, 0); break;
    case VK_END: scrollTo(control ? 1 << 30 : scrollX_, 1 << 30); break;
    default: break;
    }
}

void PageView::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    int width = std::min(clientWidth(), zoomedWidth()), height = std::min(clientHeight(), zoomedHeight());
    if (!picture_.empty() && width > 0 && height > 0) {
        // One bottom-up 24-bit picture of what shows, sampled at the zoom.
        size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        std::vector<uint8_t> bits(rowBytes * height);
        for (int y = 0; y < height; ++y) {
            int sourceY = std::min(static_cast<int>((scrollY_ + y) / zoom_), picture_.height - 1);
            uint8_t* out = bits.data() + rowBytes * (height - 1 - y);
            for (int x = 0; x < width; ++x, out += 3) {
                const uint8_t* p =
                    picture_.pixel(std::min(static_cast<int>((scrollX_ + x) / zoom_), picture_.width - 1), sourceY);
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            }
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0, 0,
                          static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    }
    // The rest of the view is the workspace.
    HBRUSH workspace = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
    RECT right{static_cast<int16_t>(std::max(width, 0)), 0, static_cast<int16_t>(clientWidth()),
               static_cast<int16_t>(clientHeight())};
    RECT below{0, static_cast<int16_t>(std::max(height, 0)), static_cast<int16_t>(std::max(width, 0)),
               static_cast<int16_t>(clientHeight())};
    FillRect(dc, &right, workspace);
    FillRect(dc, &below, workspace);
    DeleteObject(workspace);
    EndPaint(window_, &ps);
}

LRESULT PageView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: key(wParam); return 0;
    case WM_LBUTTONDOWN: SetFocus(window_); return 0;
    case WM_HSCROLL: scrollBy(SB_HORZ, wParam, LOWORD(lParam)); return 0;
    case WM_VSCROLL: scrollBy(SB_VERT, wParam, LOWORD(lParam)); return 0;
    case WM_MOUSEWHEEL: {
        int notches = static_cast<int16_t>(wParam) / WHEEL_DELTA;
        // Shift with the wheel moves across, as the later platforms do.
        if (GetKeyState(VK_SHIFT) < 0)
            scrollTo(scrollX_ - notches * WheelStep, scrollY_);
        else
            scrollTo(scrollX_, scrollY_ - notches * WheelStep);
        return 0;
    }
    case WM_SIZE: updateBars(); return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

}   // namespace gui
}   // namespace host
