// Writing through a window's surface: origin, visible pieces, and pieces
// that overlap (each pixel is still written once).
#include "gdi/raster.h"

#include "picture.h"

namespace {

using platform::ScreenRect;
using namespace platform::gdi;

class Raster : public SmallScreen {
protected:
    // A window at (3, 2) on the screen of which two overlapping pieces show.
    Surface window() {
        Surface surface;
        DeviceContext screen;
        resolveSurface(screen, &surface);
        surface.originX = 3;
        surface.originY = 2;
        surface.visible = {ScreenRect{3, 2, 9, 6}, ScreenRect{6, 4, 12, 8}};
        return surface;
    }
};

TEST_F(Raster, DrawingLandsAtTheOriginOnlyInTheVisiblePiecesAndInvertsOnce) {
    clear(RGB(255, 255, 255));
    Surface surface = window();
    fillRect(surface, -10, -10, 100, 100, PixelOp::Xor, Rgb{255, 255, 255});
    Rgb red{255, 0, 0};
    copyRow(surface, -1, 0, &red, 1);   // left of the window: clipped
    setPixel(surface, 0, 0, red);       // the window's own (0, 0) is screen (3, 2)
    Rgb seen;
    EXPECT_FALSE(getPixel(surface, 8, 0, &seen));   // screen (11, 2) is not in a piece
    EXPECT_TRUE(screenShows({"................", "................", "...Rkkkkk.......", "...kkkkkk.......",
                             "...kkkkkkkkk....", "...kkkkkkkkk....", "......kkkkkk....", "......kkkkkk....",
                             "................", "................", "................", "................",
                             "................", "................", "................", "................"},
                            {{'.', RGB(255, 255, 255)}, {'k', RGB(0, 0, 0)}, {'R', RGB(255, 0, 0)}}));
}

}   // namespace
