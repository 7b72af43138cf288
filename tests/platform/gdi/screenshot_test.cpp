// Screenshots as PNG files, read back with libpng.
#include <png.h>

#include <cstdio>
#include <string>

#include "screen_fixture.h"

namespace {

// Fills the screen with a known pattern, saves it, decodes the file to packed RGB and compares the
// bytes with a framebuffer snapshot; a second test checks that failed saves return false.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool readPng(const std::string& path, Image* image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Reading the header sets the file's own format, so RGB is requested after it and before
    // PNG_IMAGE_SIZE, which computes the buffer size from the format.
    png.format = PNG_FORMAT_RGB;
    image->width = int(png.width), image->height = int(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

using Screenshots = SmallScreen;

TEST_F(Screenshots, TheWholeScreenIsSavedPixelForPixel) {
    fillPattern();
    std::string path = std::string(KD_BINARY_DIR) + "/gdi_screenshot_test.png";
    ASSERT_TRUE(PlatformSaveScreenshot(path.c_str(), 0));
    Image image;
    ASSERT_TRUE(readPng(path, &image));
    EXPECT_EQ(image.width, ScreenSize);
    EXPECT_EQ(image.height, ScreenSize);
    EXPECT_EQ(image.rgb, snapshot());
    std::remove(path.c_str());
}

TEST_F(Screenshots, FailsForAWindowNotShownOrAPathNotWritable) {
    std::string path = std::string(KD_BINARY_DIR) + "/gdi_screenshot_missing.png";
    EXPECT_FALSE(PlatformSaveScreenshot(path.c_str(), 0x1234));
    EXPECT_FALSE(PlatformSaveScreenshot("/nonexistent/dir/shot.png", 0));
    // A failed save must not leave a file at the path either.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

}   // namespace
