// Drawing objects and device contexts: selection, deletion, kinds, counts.
#include "screen_fixture.h"

namespace {

using GdiObjects = SmallScreen;

// The first two selections hand back the handles they displaced, which shows that a fresh context
// holds BLACK_PEN and WHITE_BRUSH. Putting the stock objects back returns the test's own pen and
// brush the same way and frees them for deletion.
TEST_F(GdiObjects, SelectObjectReturnsWhatItReplacedAndNewContextsStartWithStockObjects) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjects, AnObjectStillSelectedCannotBeDeletedUntilDeselectedOrReleased) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(brush));
    // Both refused deletions leave their objects alive and counted, so the total is still the two
    // created above.
    EXPECT_EQ(PlatformLiveGdiObjects(), 2u);

    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(platform::releaseWindowDC(dc));   // releasing lets go of the brush
    // Zero tells TearDown to skip its own release; a second release of the same handle returns
    // false and would fail the test.
    dc = 0;
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));   // a deleted handle is refused
}

// The handle types convert freely into one another, so passing a pen as a palette or a context
// compiles and the kind has to be checked at run time. Each call must report its own failure
// value.
TEST_F(GdiObjects, HandlesOfTheWrongKindAreRefused) {
    HPEN pen = CreatePen(PS_SOLID, 0, 0);
    PALETTEENTRY entry = {1, 2, 3, 0};
    LOGPALETTE logical = {0x300, 1, {entry}};
    HPALETTE palette = CreatePalette(&logical);
    ASSERT_NE(palette, 0);

    EXPECT_EQ(SelectPalette(dc, pen, FALSE), 0);   // a pen is no palette
    EXPECT_EQ(SelectObject(dc, palette), 0);       // palettes go through SelectPalette
    EXPECT_EQ(SelectObject(dc, dc), 0);            // a context is no object
    EXPECT_EQ(SelectObject(pen, pen), 0);          // and an object no context
    RECT r = {0, 0, 2, 2};
    EXPECT_EQ(FillRect(dc, &r, pen), 0);
    // Failure is 0xFFFF here because 0 is a valid palette index.
    EXPECT_EQ(GetNearestPaletteIndex(pen, 0), 0xFFFF);
    EXPECT_FALSE(Rectangle(pen, 0, 0, 2, 2));
    EXPECT_FALSE(platform::releaseWindowDC(pen));

    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(GdiObjects, StockObjectsSurviveDeletionAndAreNotCounted) {
    for (int stock : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ object = GetStockObject(int16_t(stock));
        ASSERT_NE(object, 0) << stock;
        // Deleting a stock object reports success but has no effect: the next line must get the
        // same handle again.
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetStockObject(int16_t(stock)), object);
    }
    EXPECT_EQ(GetStockObject(9), 0);   // no such stock object
    EXPECT_EQ(PlatformLiveGdiObjects(), 0u);
}

TEST_F(GdiObjects, CountsShowContextsAndObjectsLeftBehind) {
    HDC second = platform::createWindowDC(0, true);
    HBRUSH brush = CreateSolidBrush(0);
    // The fixture's dc is the other live context.
    EXPECT_EQ(PlatformLiveDeviceContexts(), 2u);
    EXPECT_EQ(PlatformLiveGdiObjects(), 1u);
    // A refused pen must leave nothing behind, or the object count in TearDown would not be 0.
    EXPECT_EQ(CreatePen(3, 0, 0), 0);   // only solid and null pens exist
    EXPECT_TRUE(platform::releaseWindowDC(second));
    EXPECT_FALSE(platform::releaseWindowDC(second));
    EXPECT_TRUE(DeleteObject(brush));
}

}   // namespace
