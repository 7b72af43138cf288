// What the window system draws and has drawn again: frames and captions in
// their non-client sizes, the desktop and the windows below where a window
// was, update rectangles that clip BeginPaint, and the message box icons.
// Pixels are read back through a context on the whole screen.
#include <map>
#include <vector>

#include "user_fixture.h"

namespace {

struct PaintRecord {
    int count = 0;
    RECT last{};
};
std::map<HWND, PaintRecord> paints;

LRESULT paperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        paints[hwnd].count++;
        paints[hwnd].last = ps.rcPaint;
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

COLORREF screenPixel(int x, int y) {
    HDC dc = GetDC(0);
    COLORREF c = GetPixel(dc, int16_t(x), int16_t(y));
    ReleaseDC(0, dc);
    return c;
}

void setScreenPixel(int x, int y, COLORREF colour) {
    HDC dc = GetDC(0);
    SetPixel(dc, int16_t(x), int16_t(y), colour);
    ReleaseDC(0, dc);
}

// How many pixels of the screen rectangle have that colour.
int countColour(const RECT& r, COLORREF colour) {
    HDC dc = GetDC(0);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, int16_t(x), int16_t(y)) == colour;
    ReleaseDC(0, dc);
    return n;
}

void pumpPaints() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const COLORREF White = RGB(255, 255, 255);
const COLORREF Black = RGB(0, 0, 0);

class Painting : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        paints.clear();
        registerPaper("PaperWhite", COLOR_WINDOW);
        registerPaper("PaperNavy", COLOR_HIGHLIGHT);
    }
    void TearDown() override {
        UnregisterClass("PaperWhite", host);
        UnregisterClass("PaperNavy", host);
        UserTest::TearDown();
        EXPECT_EQ(PlatformLiveDeviceContexts(), 0u);
        EXPECT_EQ(PlatformLiveGdiObjects(), 0u);
    }
    void registerPaper(const char* name, int16_t colour) {
        WNDCLASS c = {};
        c.lpfnWndProc = paperProc;
        c.hInstance = host;
        c.hbrBackground = static_cast<HBRUSH>(colour + 1);   // a system colour index + 1
        c.lpszClassName = name;
        ASSERT_NE(RegisterClass(&c), 0);
    }
    HWND paper(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = 0, const char* title = "") {
        return CreateWindow(cls, title, style | WS_VISIBLE, int16_t(x), int16_t(y), int16_t(w), int16_t(h), parent,
                            parent ? 1 : 0, host, nullptr);
    }
};

TEST_F(Painting, FramesAndCaptionsFillTheNonClientArea) {
    // WS_CAPTION brings the dialog frame: 3 pixels of border, 18 of caption with its line
    HWND window = paper("PaperWhite", WS_POPUP | WS_CAPTION, 200, 200, 60, 50, 0, "Ab");
    HWND bordered = paper("PaperWhite", WS_CHILD | WS_BORDER, 10, 10, 20, 10, window);
    ASSERT_TRUE(window && bordered);
    pumpPaints();
    COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_EQ(screenPixel(200, 200), Black);
    EXPECT_EQ(screenPixel(259, 249), Black);
    EXPECT_EQ(screenPixel(201, 230), active) << "the dialog frame's band";
    EXPECT_EQ(screenPixel(205, 205), active);
    EXPECT_EQ(screenPixel(205, 220), Black) << "the line under the caption";
    EXPECT_EQ(screenPixel(205, 221), White) << "the client area starts below it";
    RECT title = {222, 203, 238, 220};
    EXPECT_GT(countColour(title, GetSysColor(COLOR_CAPTIONTEXT)), 10) << "the title is centred in the bar";
    // the child's border is one line around its client area
    EXPECT_EQ(screenPixel(203 + 10, 221 + 10), Black);
    EXPECT_EQ(screenPixel(203 + 11, 221 + 11), White);

    HWND other = paper("PaperWhite", WS_POPUP | WS_CAPTION, 400, 200, 60, 50, 0, "Other");
    ASSERT_NE(other, 0);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(screenPixel(205, 205), GetSysColor(COLOR_INACTIVECAPTION)) << "the caption shows it is no longer active";
    EXPECT_GT(countColour(title, GetSysColor(COLOR_WINDOWTEXT)), 10);
    DestroyWindow(other);
    DestroyWindow(window);
}

// Each way of leaving: the desktop shows again where nothing else is, and the
// window below is asked to paint exactly the part it had under the top one.
TEST_F(Painting, WhatAWindowUncoversIsRepaintedAndNothingElse) {
    struct Case {
        const char* name;
        void (*leave)(HWND);
    };
    const Case cases[] = {
        {"destroyed", [](HWND top) { DestroyWindow(top); }},
        {"hidden", [](HWND top) { ShowWindow(top, SW_HIDE); }},
        {"moved", [](HWND top) { MoveWindow(top, 300, 300, 80, 60, TRUE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND below = paper("PaperWhite", WS_POPUP, 10, 10, 100, 80);
        HWND top = paper("PaperNavy", WS_POPUP | WS_BORDER, 60, 40, 80, 60);
        ASSERT_TRUE(below && top);
        pumpPaints();
        COLORREF navy = GetSysColor(COLOR_HIGHLIGHT);
        ASSERT_EQ(screenPixel(80, 60), navy);
        ASSERT_EQ(screenPixel(130, 95), navy);
        setScreenPixel(20, 20, RGB(255, 0, 0));   // a mark on the part of `below` that stays covered by nothing
        paints.clear();

        c.leave(top);
        pumpPaints();

        EXPECT_EQ(screenPixel(130, 95), GetSysColor(COLOR_BACKGROUND)) << "the bare desktop";
        EXPECT_EQ(screenPixel(80, 60), White) << "the window below";
        EXPECT_EQ(screenPixel(20, 20), RGB(255, 0, 0)) << "nothing outside the uncovered part is repainted";
        EXPECT_EQ(paints[below].count, 1);
        EXPECT_TRUE(sameRect(paints[below].last, RECT{50, 30, 100, 80}));
        if (IsWindow(top)) {
            if (IsWindowVisible(top)) {
                EXPECT_EQ(screenPixel(301, 301), navy) << "the moved window is drawn where it went";
            }
            DestroyWindow(top);
        }
        DestroyWindow(below);
        paints.clear();
    }
}

// The update rectangle is the union of what was invalidated, and BeginPaint's
// context draws only there: an inversion elsewhere survives the repaint.
TEST_F(Painting, BeginPaintIsClippedToTheUnionOfInvalidRectangles) {
    HWND window = paper("PaperWhite", WS_POPUP, 0, 0, 100, 80);
    ASSERT_NE(window, 0);
    pumpPaints();
    HDC dc = GetDC(window);
    PatBlt(dc, 5, 5, 10, 10, DSTINVERT);
    SetPixel(dc, 45, 45, RGB(255, 0, 0));
    SetPixel(dc, 80, 70, RGB(255, 0, 0));
    ReleaseDC(window, dc);
    paints.clear();

    RECT a = {40, 40, 50, 50}, b = {60, 45, 70, 55};
    InvalidateRect(window, &a, TRUE);
    InvalidateRect(window, &b, TRUE);
    pumpPaints();

    EXPECT_EQ(paints[window].count, 1);
    EXPECT_TRUE(sameRect(paints[window].last, RECT{40, 40, 70, 55}));
    EXPECT_EQ(screenPixel(45, 45), White) << "inside the update rectangle the background is erased";
    EXPECT_EQ(screenPixel(80, 70), RGB(255, 0, 0)) << "outside it nothing is drawn";
    EXPECT_EQ(screenPixel(10, 10), Black) << "the inversion stays";
    DestroyWindow(window);
}

struct IconCase {
    UINT type;
    COLORREF mark;
};

void answerIconBox(void* context) {
    const IconCase* c = static_cast<const IconCase*>(context);
    HWND icon = PlatformFindItem("Icons", 20);
    ASSERT_NE(icon, 0);
    RECT r;
    GetWindowRect(icon, &r);
    EXPECT_GT(countColour(r, c->mark), 20) << "type " << c->type;
    EXPECT_GT(countColour(r, Black), 20) << "type " << c->type;
}

TEST_F(Painting, MessageBoxIconsAreDrawn) {
    static const IconCase cases[] = {
        {MB_ICONEXCLAMATION, RGB(255, 255, 0)},
        {MB_ICONHAND, RGB(255, 0, 0)},
        {MB_ICONQUESTION, RGB(0, 0, 255)},
        {MB_ICONASTERISK, RGB(0, 0, 255)},
    };
    for (const IconCase& c : cases) {
        PlatformScriptCall(answerIconBox, const_cast<IconCase*>(&c));
        PlatformScriptKeyDown(VK_RETURN, FALSE);   // the box is gone before the key comes up
        EXPECT_EQ(MessageBox(0, "Look", "Icons", MB_OK | c.type), IDOK);
    }
}

}   // namespace
