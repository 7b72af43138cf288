/*
 * The rulers painted into small windows and read back pixel by pixel: the
 * border, the ticks of each unit with their lengths, and a look at the
 * result as a screenshot.
 */
#include "preview/rulers.h"

#include <gtest/gtest.h>

#include "core/working_params.h"
#include "preview_fixture.h"

namespace {

// Paints rulers in real windows of a chosen size and measures the ink with GetPixel. The ruler
// procedures read the unit and the transparency choice from workingParams, so a test sets these
// before it creates the window.
class Rulers : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        static bool registered = false;
        // Window classes last for the whole process, so they are registered by the first test
        // alone, while workingParams is cleared for each one.
        if (!registered) {
            for (int vertical = 0; vertical < 2; vertical++) {
                WNDCLASS c = {};
                c.style = CS_HREDRAW | CS_VREDRAW;
                c.lpfnWndProc = vertical ? VRULERWNDFN : HRULERWNDFN;
                c.hInstance = GetModuleHandle(NULL);
                c.hCursor = LoadCursor(0, IDC_ARROW);
                c.hbrBackground = COLOR_WINDOW + 1;
                c.lpszClassName = vertical ? "KdTestVRuler" : "KdTestHRuler";
                RegisterClass(&c);
            }
            registered = true;
        }
        memset(workingParams, 0, sizeof workingParams);
    }

    // A ruler of that client size, painted.
    HWND ruler(bool vertical, int16_t w, int16_t h) {
        // A popup without caption or border has a client area as large as the window, so w and h
        // are also the limits of the pixel coordinates.
        HWND window = CreateWindow(vertical ? "KdTestVRuler" : "KdTestHRuler", "", WS_POPUP | WS_VISIBLE, 100, 100, w,
                                   h, 0, 0, GetModuleHandle(NULL), NULL);
        // Paints at once instead of waiting for a message loop, so the pixels can be read on
        // return.
        UpdateWindow(window);
        return window;
    }

    static bool ink(HWND window, int x, int y) {
        HDC dc = GetDC(window);
        COLORREF c = GetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(y));
        ReleaseDC(window, dc);
        // Only pure black counts. The CLR_INVALID that GetPixel returns outside the window is not
        // ink either.
        return c == RGB(0, 0, 0);
    }

    // How far a tick at p reaches in from the edge next to the preview, in pixels.
    static int tickLength(HWND window, bool vertical, int p, int w, int h) {
        // Counting starts one pixel inside the edge, because the edge itself is the border line.
        // It stops at coordinate 0, so the result is at most the thickness less 1.
        int n = 0;
        if (vertical)
            while (n + 1 < w && ink(window, w - 2 - n, p)) n++;
        else
            while (n + 1 < h && ink(window, p, h - 2 - n)) n++;
        return n;
    }
};

}   // namespace

TEST_F(Rulers, TicksFallWhereEachUnitPutsThemWithTheirLengths) {
    struct Case {
        BYTE unit;
        BYTE transparency;
        bool vertical;
        int16_t length;
        // Tick positions in pixels along the ruler. Ticks 40 and 42 of unit 0 lie at 197 and 207,
        // not 200 and 210: the spacing is slightly under 5 pixels, and a fixed step of 5 would
        // pass at the start but fail here.
        std::vector<int> longTicks, shortTicks;
    } cases[] = {
        {0, 0, false, 212, {10, 20, 197 /* n = 40 */, 207 /* n = 42 */}, {5, 15, 25}},
        {1, 0, false, 212, {25, 50}, {6, 13, 19, 31}},
        {1, 1, false, 212, {40, 80}, {10, 20, 30}},
        {0, 1, true, 292, {16}, {8}},
        {2, 0, false, 212, {100, 200}, {50, 150}},
        {2, 0, true, 292, {}, {50, 100, 150, 200, 250}},
    };
    // At this thickness a long tick measures 10 pixels, from coordinate 14 down to 5, and a short
    // one 6, from 14 down to 9.
    const int thickness = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << (c.vertical ? " vertical" : " horizontal"));
        workingParams[UnitOffset] = c.unit;
        workingParams[UseTransparencyUnitOffset] = c.transparency;
        const bool scaled = c.transparency && optionUnitModel();
        if (c.transparency && !scaled) continue;   // the earlier generation always draws at 50
        const int w = c.vertical ? thickness : c.length, h = c.vertical ? c.length : thickness;
        HWND window = ruler(c.vertical, static_cast<int16_t>(w), static_cast<int16_t>(h));
        // A long tick reaches to a quarter of the thickness, a short one to a half.
        for (int p : c.longTicks)
            EXPECT_EQ(tickLength(window, c.vertical, p, w, h), thickness - 1 - thickness / 4 - 1) << p;
        for (int p : c.shortTicks)
            EXPECT_EQ(tickLength(window, c.vertical, p, w, h), thickness - 1 - thickness / 2 - 1) << p;
        // Nothing between two ticks.
        const int gap = c.shortTicks[0] + 1 == (c.longTicks.empty() ? -1 : c.longTicks[0]) ? 2 : c.shortTicks[0] + 1;
        // The gap is the pixel after the first short tick, for example 6 after a tick at 5. If a
        // long tick stood there, pixel 2 would be used.
        EXPECT_EQ(tickLength(window, c.vertical, gap, w, h), 0) << gap;
        // Pixel 211 is the last of 212 and belongs to the border, so it is inked through the full
        // thickness. Pixel 206 must be blank, which pins tick 42 to 207 exactly.
        if (c.unit == 0 && !c.vertical) {
            EXPECT_EQ(tickLength(window, c.vertical, 211, w, h), thickness - 1) << "the end of the border, no tick 43";
            EXPECT_EQ(tickLength(window, c.vertical, 206, w, h), 0);
        }
        DestroyWindow(window);
    }
}

// Unit 7 has no ticks, which leaves the border alone to be checked pixel by pixel.
TEST_F(Rulers, TheBorderFramesTheRulerAndAnUnknownUnitDrawsNoTicks) {
    workingParams[UnitOffset] = 7;
    const int w = 60, h = 12;
    HWND window = ruler(false, w, h);
    for (int x = 0; x < w; x++) EXPECT_TRUE(ink(window, x, h - 1)) << "edge next to the preview at " << x;
    for (int y = 0; y < h - 1; y++) {
        EXPECT_TRUE(ink(window, 0, y));
        EXPECT_TRUE(ink(window, w - 1, y));
    }
    // Starts at y = 0 because the side away from the preview has no border line.
    for (int x = 1; x < w - 1; x++)
        for (int y = 0; y < h - 1; y++) ASSERT_FALSE(ink(window, x, y)) << x << "," << y;
    DestroyWindow(window);
    // Width and height change places: the window is 12 wide and 60 high, so the edge next to the
    // preview is x = 11.
    HWND vertical = ruler(true, h, w);
    for (int y = 0; y < w; y++) EXPECT_TRUE(ink(vertical, h - 1, y)) << "edge next to the preview at " << y;
    for (int x = 0; x < h - 1; x++) {
        EXPECT_TRUE(ink(vertical, x, 0));
        EXPECT_TRUE(ink(vertical, x, w - 1));
    }
    DestroyWindow(vertical);
}

// Calls the procedures directly so that their return values can be seen.
TEST_F(Rulers, TheProceduresAnswerCreateAndCommand) {
    HWND window = ruler(false, 40, 8);
    EXPECT_EQ(HRULERWNDFN(window, WM_CREATE, 0, 0), 1);
    EXPECT_EQ(VRULERWNDFN(window, WM_COMMAND, 0, 0), 0);
    DestroyWindow(window);
}

TEST_F(Rulers, AScreenshotShowsBothRulers) {
    workingParams[UnitOffset] = 0;
    // Created here because ruler() puts every window at 100, 100, where the two would overlap.
    HWND horizontal =
        CreateWindow("KdTestHRuler", "", WS_POPUP | WS_VISIBLE, 20, 0, 212, 10, 0, 0, GetModuleHandle(NULL), NULL);
    HWND vertical =
        CreateWindow("KdTestVRuler", "", WS_POPUP | WS_VISIBLE, 6, 12, 12, 292, 0, 0, GetModuleHandle(NULL), NULL);
    UpdateWindow(horizontal);
    UpdateWindow(vertical);
    // The module name gives each model its own picture file.
    const std::string path = std::string(KD_BINARY_DIR) + "/rulers-" + modelProfile.moduleName + ".png";
    // Checks only that the file was written; judging the drawing is left to whoever looks at it.
    EXPECT_TRUE(PlatformSaveScreenshot(path.c_str(), 0));
    DestroyWindow(horizontal);
    DestroyWindow(vertical);
}
