/*
 * The pure rules under the setup dialog and the preview control, against
 * the library's objects: the hundredths format and parser of the
 * output-size edits, the hit zones of the selection, and the inverted frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/working_params.h"
#include "platform_testing.h"
#include "preview/image_selection.h"
#include "preview/image_window.h"
#include "setup/area_arithmetic.h"
#include "setup/setup_state.h"

namespace {

// A dialog's number format: two decimals behind a point.
SetupState twoDecimals() {
    // Every other member stays zero: the separator and the count of decimals are given here by
    // hand.
    SetupState state{};
    lstrcpy(state.decimalSeparator, ".");
    state.decimals = 2;
    return state;
}

// The unit is not part of SetupState but sits in the shared workingParams, where it outlasts a
// test. A test must therefore set it before it formats or parses.
void useTwoDecimals(BYTE unit) { workingParams[UnitOffset] = unit; }

std::string formatted(LONG value) {
    char text[40];
    formatHundredths(twoDecimals(), value, text, sizeof text);
    return text;
}

}   // namespace

// Units 0 and 1 keep two decimals, padded with zeros, so 5 becomes "0.05". Unit 2 drops the last
// two digits without rounding: 84800 gives "848" and 99 gives "0".
TEST(OutputSizeText, HundredthsAreShownWithTwoDecimalsAndDotsAsWholePixels) {
    struct Case {
        BYTE unit;
        LONG value;
        const char* text;
    } cases[] = {{0, 5, "0.05"},   {0, 34, "0.34"},   {1, 1234, "12.34"}, {0, 0, "0.00"},
                 {1, 100, "1.00"}, {2, 84800, "848"}, {2, 0, "0"},        {2, 99, "0"}};
    for (const Case& c : cases) {
        useTwoDecimals(c.unit);
        EXPECT_EQ(formatted(c.value), c.text) << c.value;
    }
}

// Reading stops at the first character that does not fit, so "3x" is 300 and "abc" is a successful
// 0. Digits after the second decimal are dropped ("1.234" is 123), and a huge number ends at
// 1000000000. Empty text is refused.
TEST(OutputSizeText, TextsAreReadAsHundredthsAsFarAsTheyAreNumbers) {
    useTwoDecimals(0);
    struct Case {
        const char* text;
        bool read;
        LONG value;
    } cases[] = {{"1.5", true, 150},
                 {"1.", true, 100},
                 {"1.234", true, 123},
                 {"2", true, 200},
                 {" 12", true, 1200},
                 {"abc", true, 0},
                 {"3x", true, 300},
                 {"", false, 0},
                 {"-1", false, 0},
                 {"-0.01", false, 0},
                 {"-2", true, -200},
                 {".5", true, 50},
                 {"99999999999", true, 1000000000}};
    for (const Case& c : cases) {
        // No case expects this value, so a parse that reports success without storing a result is
        // caught.
        LONG value = -12345;
        EXPECT_EQ(parseHundredths(twoDecimals(), c.text, &value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The side zones lie only around the middle of a side: on the left edge y = 25 hits, while y = 30
// is already outside. The corners reach unequally far: y = 42 still hits at the bottom left but
// not at the bottom right.
TEST(SelectionZones, EachPointFindsTheFirstZoneThatHolds) {
    struct Case {
        int16_t x, y;
        HitZone zone;
    } cases[] = {
        {10, 10, ZoneTopLeft},     {8, 8, ZoneTopLeft},       {50, 12, ZoneTopRight}, {10, 42, ZoneBottomLeft},
        {50, 40, ZoneBottomRight}, {51, 41, ZoneBottomRight}, {50, 42, ZoneOutside},  {10, 25, ZoneLeft},
        {52, 27, ZoneRight},       {30, 8, ZoneTop},          {28, 40, ZoneBottom},   {30, 25, ZoneInside},
        {13, 25, ZoneInside},      {100, 100, ZoneOutside},   {10, 30, ZoneOutside},  {30, 45, ZoneOutside},
    };
    for (const Case& c : cases) {
        // Built anew for each point, because the hit test may rewrite the rectangle it is given.
        RECT r = {10, 10, 50, 40};
        EXPECT_EQ(hitTestSelection(&r, c.x, c.y), c.zone) << c.x << "," << c.y;
    }
    // Swapped corners are put in order in the caller's own rectangle, so left goes from 50 to 10
    // and bottom from 10 to 40.
    RECT reversed = {50, 40, 10, 10};
    EXPECT_EQ(hitTestSelection(&reversed, 10, 10), ZoneTopLeft);
    EXPECT_EQ(reversed.left, 10);
    EXPECT_EQ(reversed.bottom, 40);
}

TEST(SelectionFrame, InvertsEdgesAndHandlesAndASecondDrawingRestores) {
    static HINSTANCE host = PlatformStartHost(4096);
    WNDCLASS c = {};
    c.lpfnWndProc = DefWindowProc;
    c.hInstance = host;
    c.lpszClassName = "KdFrameTest";
    RegisterClass(&c);
    // A popup without border or caption, so the client area starts at the window's corner and has
    // its full 80 by 60 pixels.
    HWND window = CreateWindow("KdFrameTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, 0, 0, host, NULL);
    HDC dc = GetDC(window);
    RECT all = {0, 0, 80, 60};
    // On a white ground a pixel inverted an odd number of times is black, and one inverted an even
    // number of times is white.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    RECT frame = {50, 40, 10, 10};   // stored un-normalised: drawn all the same
    drawSelectionFrame(dc, frame);
    struct Pixel {
        int16_t x, y;
        COLORREF colour;
    } pixels[] = {
        {20, 10, black}, {10, 20, black}, {49, 20, black}, {20, 39, black},   // the four edges
        {20, 40, white}, {50, 20, white}, {20, 11, white},                    // just outside them
        {8, 8, black},   {11, 11, black}, {10, 10, black},                    // corner handle (three layers at 10,10)
        {30, 10, white}, {31, 11, black},   // top edge and its handle: twice, then once
        {47, 37, black}, {52, 42, white},   // bottom-right handle from R-3, B-3
    };
    for (const Pixel& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
    // The second drawing doubles each pixel's inversions, which makes the count even everywhere,
    // also where edges and handles overlap.
    drawSelectionFrame(dc, frame);
    for (const Pixel& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), white) << p.x << "," << p.y;
    // Left equals right, so the width is zero and not even a handle or a line may appear at x =
    // 20.
    RECT empty = {20, 20, 20, 50};
    drawSelectionFrame(dc, empty);
    EXPECT_EQ(GetPixel(dc, 20, 30), white);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}
