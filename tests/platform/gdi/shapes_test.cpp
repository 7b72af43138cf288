// Rectangles, lines, fills, pattern inversion and clipping on a 16 x 16 screen.
#include <tuple>

#include "picture.h"

namespace {

// Draws through the fixture's context and checks the pixels that result, either against a text
// picture of the whole screen or one by one with pixel(). Each test body starts on a white screen
// with a red pen and a blue brush selected, so outlines come out red and insides blue unless a
// test selects something else. Tests that compare complete screens before and after a call use
// snapshot() instead. The pen and brush belong to the test class, which has to deselect and delete
// them before the base fixture counts leftovers.
const COLORREF White = RGB(255, 255, 255), Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);
const std::map<char, COLORREF> Colours = {{'.', White}, {'R', Red}, {'B', Blue}};

class Shapes : public SmallScreen {
protected:
    void SetUp() override {
        SmallScreen::SetUp();
        clear(White);
        pen = CreatePen(PS_SOLID, 0, Red);
        brush = CreateSolidBrush(Blue);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
    }
    // The order matters: a selected object cannot be deleted, so the stock pen and brush go back
    // first. The base TearDown runs last because it expects no live objects and also releases dc,
    // which the selections here still need.
    void TearDown() override {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
        SmallScreen::TearDown();
    }
    HPEN pen = 0;
    HBRUSH brush = 0;
};

TEST_F(Shapes, RectangleOutlinesWithThePenFillsWithTheBrushAndExcludesRightAndBottom) {
    ASSERT_TRUE(Rectangle(dc, 2, 1, 8, 6));
    // The corners are put in order first, giving left 10, top 9, right 13, bottom 12. With right
    // and bottom excluded, that covers columns 10 to 12 and rows 9 to 11, a 3 x 3 outline around
    // one blue pixel.
    ASSERT_TRUE(Rectangle(dc, 13, 12, 10, 9));   // given right-to-left and bottom-up
    EXPECT_TRUE(screenShows({"................", "..RRRRRR........", "..RBBBBR........", "..RBBBBR........",
                             "..RBBBBR........", "..RRRRRR........", "................", "................",
                             "................", "..........RRR...", "..........RBR...", "..........RRR...",
                             "................", "................", "................", "................"},
                            Colours));
}

TEST_F(Shapes, RectangleWithoutPenOrBrush) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    // With a pen this box would cover columns 1 to 4 and rows 1 to 3; without one the brush fills
    // columns 1 to 3 and rows 1 to 2.
    Rectangle(dc, 1, 1, 5, 4);   // the brush alone covers one column and row less
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 7, 1, 11, 5);    // the outline alone leaves the inside as it was
    Rectangle(dc, 12, 1, 13, 4);   // one pixel wide: a line of pen
    EXPECT_TRUE(screenShows({"................", ".BBB...RRRR.R...", ".BBB...R..R.R...", ".......R..R.R...",
                             ".......RRRR.....", "................", "................", "................",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................"},
                            Colours));
}

TEST_F(Shapes, LinesLeaveOutTheirEndPointAndMoveTheCurrentPosition) {
    EXPECT_EQ(MoveTo(dc, 1, 1), DWORD(MAKELONG(0, 0)));
    ASSERT_TRUE(LineTo(dc, 6, 1));
    ASSERT_TRUE(LineTo(dc, 6, 4));   // continues from (6, 1)
    // Draws (6, 4), (5, 5) and (4, 6). The point (6, 4), left out by the previous line as its end,
    // is drawn now as the start of this one.
    ASSERT_TRUE(LineTo(dc, 3, 7));   // a diagonal, ending short of (3, 7)
    // MoveTo returns the previous position, which is the end point (3, 7) even though that pixel
    // was not drawn.
    EXPECT_EQ(MoveTo(dc, 10, 14), DWORD(MAKELONG(3, 7)));
    // Four columns for a rise of two rows: (10, 14), (11, 13), (12, 13), (13, 12). The expected
    // picture also fixes how the halfway steps round.
    ASSERT_TRUE(LineTo(dc, 14, 12));   // shallow: one continuous step per column
    MoveTo(dc, 9, 9);
    LineTo(dc, 9, 9);   // zero length draws nothing
    EXPECT_TRUE(screenShows({"................", ".RRRRRR.........", "......R.........", "......R.........",
                             "......R.........", ".....R..........", "....R...........", "................",
                             "................", "................", "................", "................",
                             ".............R..", "...........RR...", "..........R.....", "................"},
                            Colours));
}

TEST_F(Shapes, PolylineDrawsEverySegmentButTheLastPoint) {
    POINT points[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    ASSERT_TRUE(Polyline(dc, points, 4));
    EXPECT_EQ(pixel(1, 4), White);   // the last point
    EXPECT_EQ(pixel(2, 4), Red);
    EXPECT_EQ(pixel(1, 1), Red);
    EXPECT_EQ(pixel(1, 3), White);   // no closing segment
    // The position is still the initial (0, 0), so Polyline neither starts from the current
    // position nor moves it.
    EXPECT_EQ(MoveTo(dc, 0, 0), DWORD(MAKELONG(0, 0)));
}

TEST_F(Shapes, FillRectUsesTheGivenBrushAndExcludesRightAndBottom) {
    RECT r = {1, 2, 4, 3};
    EXPECT_NE(FillRect(dc, &r, brush), 0);
    // Left equals right, so there is nothing to paint, yet the call must still report success.
    RECT empty = {6, 6, 6, 9};
    EXPECT_NE(FillRect(dc, &empty, brush), 0);
    EXPECT_TRUE(screenShows({"................", "................", ".BBB............", "................",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................"},
                            Colours));
}

// A class background is given as a system colour index + 1; FillRect takes it as a brush.
TEST_F(Shapes, FillRectTakesASystemColourIndexPlusOne) {
    // The added 1 keeps index 0 distinct from a null brush handle. Pixel (1, 1) is the last one
    // inside the 2 x 2 rectangle, so it shows the fill reached its far corner.
    for (int16_t index : {COLOR_SCROLLBAR, COLOR_WINDOW, COLOR_HIGHLIGHT, COLOR_BTNTEXT}) {
        RECT r = {0, 0, 2, 2};
        EXPECT_NE(FillRect(dc, &r, HBRUSH(index + 1)), 0) << index;
        EXPECT_EQ(pixel(1, 1), GetSysColor(index)) << index;
    }
    RECT r = {0, 0, 2, 2};
    EXPECT_EQ(FillRect(dc, &r, HBRUSH(COLOR_BTNTEXT + 2)), 0) << "past the last index it is no brush";
}

TEST_F(Shapes, IntersectClipRectNarrowsWhatIsDrawn) {
    EXPECT_EQ(IntersectClipRect(dc, 2, 2, 10, 10), SIMPLEREGION);
    // Clips accumulate by intersection: (2, 2, 10, 10) with (6, 0, 16, 4) leaves (6, 2, 10, 4),
    // which is columns 6 to 9 and rows 2 to 3.
    EXPECT_EQ(IntersectClipRect(dc, 6, 0, 16, 4), SIMPLEREGION);
    RECT all = {0, 0, 16, 16};
    FillRect(dc, &all, brush);
    EXPECT_TRUE(screenShows({"................", "................", "......BBBB......", "......BBBB......",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................"},
                            Colours));
    // This rectangle does not touch the remaining area, so the clip becomes empty and the
    // inversion below must change nothing.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 3, 3), NULLREGION);
    PatBlt(dc, 0, 0, 16, 16, DSTINVERT);
    EXPECT_EQ(pixel(7, 2), Blue) << "nothing is left to draw on";
    EXPECT_EQ(IntersectClipRect(0x1234, 0, 0, 1, 1), 0);
}

TEST_F(Shapes, InvertingTwiceRestoresEveryPixel) {
    fillPattern();
    std::vector<uint8_t> before = snapshot();
    PatBlt(dc, 2, 3, 9, 5, DSTINVERT);
    // Negative extents reach back from the origin, covering columns 2 to 11 and rows 1 to 6.
    // Pixels shared with the first call are inverted twice and are already back to their old
    // values here.
    PatBlt(dc, 12, 7, -10, -6, DSTINVERT);   // overlaps the first
    // Without this check the test would also pass if PatBlt drew nothing at all.
    EXPECT_NE(snapshot(), before);
    PatBlt(dc, 2, 3, 9, 5, DSTINVERT);
    PatBlt(dc, 12, 7, -10, -6, DSTINVERT);
    EXPECT_EQ(snapshot(), before);
}

// A negative width or height covers origin + extent up to the origin, exclusive.
TEST_F(Shapes, PatBltExtentsInEveryDirection) {
    // The covered rectangles leave out right and bottom. For example, x 6 with width -4 gives
    // columns 2 to 5, and a width of 0 covers nothing.
    struct Case {
        int x, y, width, height;
        RECT covered;
    } cases[] = {
        {2, 3, 4, 2, {2, 3, 6, 5}},
        {6, 3, -4, 2, {2, 3, 6, 5}},
        {2, 5, 4, -2, {2, 3, 6, 5}},
        {6, 5, -4, -2, {2, 3, 6, 5}},
        {4, 4, 1, -3, {4, 1, 5, 4}},   // a frame's left edge: the column from the top to
                                       // below the bottom
        {4, 4, 0, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Inversion depends on what is already there, so each case needs a white screen for
        // covered pixels to come out black.
        clear(White);
        PatBlt(dc, int16_t(c.x), int16_t(c.y), int16_t(c.width), int16_t(c.height), DSTINVERT);
        for (int y = 0; y < ScreenSize; ++y)
            for (int x = 0; x < ScreenSize; ++x) {
                bool inside = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
                // ASSERT ends the test at the first wrong pixel, which avoids up to 256 failure
                // messages for one misplaced rectangle.
                ASSERT_EQ(pixel(x, y), inside ? RGB(0, 0, 0) : White)
                    << "PatBlt(" << c.x << "," << c.y << "," << c.width << "," << c.height << ") at " << x << "," << y;
            }
    }
}

TEST_F(Shapes, PatBltPatternOperations) {
    PatBlt(dc, 0, 0, 2, 1, PATCOPY);
    PatBlt(dc, 0, 1, 2, 1, BLACKNESS);
    // Overwrites the left of the two black pixels, so row 1 ends up white then black.
    PatBlt(dc, 0, 1, 1, 1, WHITENESS);
    // Row 2 is still white from SetUp: 255 ^ 0, 255 ^ 0 and 255 ^ 255 give (255, 255, 0).
    PatBlt(dc, 0, 2, 1, 1, PATINVERT);   // white xor blue
    EXPECT_EQ(pixel(1, 0), Blue);
    EXPECT_EQ(pixel(0, 1), White);
    EXPECT_EQ(pixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(pixel(0, 2), RGB(255, 255, 0));
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, 0x00CC0020L));   // a copy from a source has none here
}

TEST_F(Shapes, DrawingBeyondTheScreenIsClipped) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The right edge falls on column 2 and shows on the screen, while the left and top edges lie
    // outside it.
    ASSERT_TRUE(Rectangle(dc, -5, -5, 3, 3));
    ASSERT_TRUE(Rectangle(dc, 14, 14, 32000, 32000));
    MoveTo(dc, -100, 8);
    LineTo(dc, 100, 8);
    EXPECT_EQ(pixel(2, 0), Red);
    EXPECT_EQ(pixel(14, 15), Red);
    EXPECT_EQ(pixel(15, 8), Red);
    // -32768 + 32767 is -1, and that end is exclusive, so the last column and row touched are -2.
    PatBlt(dc, -32768, -32768, 32767, 32767, DSTINVERT);   // ends left of and above the screen
    EXPECT_EQ(pixel(0, 0), White);
    // This one spans the entire screen: the red edge at (2, 0) turns to (0, 255, 255), and the
    // white inside at (0, 0) turns black.
    PatBlt(dc, -100, -100, 32000, 32000, DSTINVERT);
    EXPECT_EQ(pixel(2, 0), RGB(0, 255, 255));
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 16, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, -1, 0, Red), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 3, 3, Red), Red);
    EXPECT_EQ(GetPixel(dc, 3, 3), Red);
}

// Drawing calls on such a context still report success; GetPixel, which has no colour to return,
// gives CLR_INVALID. Comparing snapshots shows that nothing spilled onto the real screen.
TEST_F(Shapes, AContextWhoseWindowIsGoneDrawsNothing) {
    HDC orphan = platform::createWindowDC(0x1234, true);   // no such window
    ASSERT_NE(orphan, 0);
    std::vector<uint8_t> before = snapshot();
    EXPECT_TRUE(Rectangle(orphan, 0, 0, 16, 16));
    EXPECT_TRUE(PatBlt(orphan, 0, 0, 16, 16, DSTINVERT));
    EXPECT_TRUE(TextOut(orphan, 0, 0, "A", 1));
    EXPECT_EQ(GetPixel(orphan, 0, 0), CLR_INVALID);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(platform::releaseWindowDC(orphan));
}

TEST_F(Shapes, EllipseStaysInsideItsBoxWithOutlineAndInside) {
    ASSERT_TRUE(Ellipse(dc, 2, 2, 12, 12));
    EXPECT_EQ(pixel(2, 2), White);   // corners are outside
    EXPECT_EQ(pixel(11, 11), White);
    EXPECT_EQ(pixel(2, 7), Red);   // the left and right extremes are outline
    EXPECT_EQ(pixel(11, 7), Red);
    EXPECT_EQ(pixel(7, 2), Red);
    EXPECT_EQ(pixel(7, 7), Blue);
    // Column 12 and row 12 are the excluded right and bottom of the box, so they must stay white
    // along their full length.
    for (int i = 0; i < ScreenSize; ++i) {
        EXPECT_EQ(pixel(12, i), White);
        EXPECT_EQ(pixel(i, 12), White);
    }
}

}   // namespace

// A fill of the whole screen is kept as its colour alone until something is
// drawn: what is drawn next lands on that colour, in each of its channels,
// and a whole-screen fill cut by the context's clip paints only inside it.
TEST_F(Shapes, AWholeScreenFillIsTheBackgroundOfWhatIsDrawnNext) {
    // The three channels differ, so a background that mixed them up or kept just one would not
    // match.
    const COLORREF Moss = RGB(10, 200, 30);
    const std::map<char, COLORREF> colours = {{'.', Moss}, {'R', Red}, {'B', Blue}, {'W', White}};
    clear(Moss);
    ASSERT_TRUE(Rectangle(dc, 1, 1, 4, 4));
    // The clip is set after the rectangle is drawn, since it would otherwise cut the rectangle
    // away. It limits the white fill to columns 8 to 15 of rows 0 and 1.
    IntersectClipRect(dc, 8, 0, 16, 2);
    HBRUSH white = CreateSolidBrush(White);
    RECT all = {0, 0, 16, 16};
    FillRect(dc, &all, white);
    // FillRect took the brush as an argument without selecting it, so it can be deleted straight
    // away.
    DeleteObject(white);
    EXPECT_TRUE(screenShows({"........WWWWWWWW", ".RRR....WWWWWWWW", ".RBR............", ".RRR............",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................"},
                            colours));
}
