// Contexts of real windows: drawing lands in the client area, clipped by the
// windows above and by the parent, and stops when the window is destroyed.
#include "picture.h"

namespace {

// BeginPaint and EndPaint validate the window without drawing, so WM_PAINT does not keep coming
// back. Returning 1 for WM_ERASEBKGND reports the background as erased, which keeps the default
// procedure from touching it.
LRESULT probeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {   // leave every pixel to the test
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, message, w, l);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        instance = PlatformStartHost(0x2000);
        PlatformSetScreenSize(ScreenSize, ScreenSize);
        WNDCLASS probe = {};
        probe.hInstance = instance;
        probe.lpfnWndProc = probeProc;
        probe.lpszClassName = "GdiProbe";
        ASSERT_NE(RegisterClass(&probe), 0);
    }
    // Windows does not unregister a class that still has windows, so a test destroys its own
    // before it ends. The two counts then catch a context or brush that was not given back.
    void TearDown() override {
        EXPECT_TRUE(UnregisterClass("GdiProbe", instance));
        EXPECT_EQ(PlatformLiveDeviceContexts(), 0u);
        EXPECT_EQ(PlatformLiveGdiObjects(), 0u);
    }
    HWND popup(int x, int y, int w, int h) {
        return CreateWindow("GdiProbe", "", WS_POPUP | WS_VISIBLE, int16_t(x), int16_t(y), int16_t(w), int16_t(h), 0, 0,
                            instance, nullptr);
    }
    HINSTANCE instance = 0;

    // hwnd 0: the whole screen, through the drawing layer's own screen context.
    static void paintAll(HWND hwnd, COLORREF colour) {
        HDC dc = hwnd ? GetDC(hwnd) : platform::createWindowDC(0, true);
        ASSERT_NE(dc, 0);
        HBRUSH brush = CreateSolidBrush(colour);
        // The rectangle reaches past the screen on every side, so clipping alone decides which
        // pixels change.
        RECT all = {-100, -100, 100, 100};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        platform::releaseWindowDC(dc);
    }
};

TEST_F(Windows, DrawingIsClippedToWhatOfTheWindowShows) {
    // The popup covers columns 1 to 10 and rows 1 to 8. The one above takes its corner from column
    // 7, row 5. The child starts at 1+6, 1+1 and is 20 wide, but the parent cuts it after column
    // 10.
    HWND below = popup(1, 1, 10, 8);
    HWND above = popup(7, 5, 6, 6);
    HWND child = CreateWindow("GdiProbe", "", WS_CHILD | WS_VISIBLE, 6, 1, 20, 2, below, 0, instance, nullptr);
    ASSERT_TRUE(below && above && child);
    // The order matters: white goes first because it covers the whole screen, and the child
    // follows its parent so that blue ends on top. The upper popup is not painted, so its area
    // stays white.
    paintAll(0, RGB(255, 255, 255));
    paintAll(below, RGB(255, 0, 0));
    paintAll(child, RGB(0, 0, 255));
    EXPECT_TRUE(screenShows({"................", ".RRRRRRRRRR.....", ".RRRRRRBBBB.....", ".RRRRRRBBBB.....",
                             ".RRRRRRRRRR.....", ".RRRRRR.........", ".RRRRRR.........", ".RRRRRR.........",
                             ".RRRRRR.........", "................", "................", "................",
                             "................", "................", "................", "................"},
                            {{'.', RGB(255, 255, 255)}, {'R', RGB(255, 0, 0)}, {'B', RGB(0, 0, 255)}}));
    DestroyWindow(above);
    DestroyWindow(below);
}

TEST_F(Windows, AContextOutlivingItsWindowDrawsNothingUntilReleased) {
    HWND window = popup(2, 2, 6, 6);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, 0);
    DestroyWindow(window);
    paintAll(0, RGB(255, 255, 255));
    const uint8_t* screen = platform::framebufferPixels();
    // The screen pointer shows live pixels, three bytes each, so the state before drawing has to
    // be copied.
    std::vector<uint8_t> before(screen, screen + ScreenSize * ScreenSize * 3);
    // Selecting an object still works on the orphaned context; just the drawing is lost. A black
    // rectangle would show on white, and DSTINVERT would change any pixel it reached.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_NE(previous, 0);
    Rectangle(dc, 0, 0, 6, 6);
    PatBlt(dc, 0, 0, 6, 6, DSTINVERT);
    EXPECT_EQ(std::vector<uint8_t>(screen, screen + ScreenSize * ScreenSize * 3), before);
    // The context is still owed its release after the window is gone, or the count in TearDown
    // would not be zero.
    ReleaseDC(window, dc);
}

}   // namespace
