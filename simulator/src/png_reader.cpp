// PNG documents through libpng: every colour type expanded to 8-bit RGB,
// alpha composited on white (the lid), dpi from the pHYs chunk when it is in
// metres.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "simulator/document.h"

namespace simulator {

namespace {

struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) fclose(f);
    }
};

}  // namespace

bool loadPng(const std::string& path, RgbImage& image, std::string* error) {
    FileCloser file{fopen(path.c_str(), "rb")};
    if (!file.f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error) *error = "out of memory reading " + path;
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error) *error = path + ": damaged PNG file";
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_color_16 white = {0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<uint8_t> data(rowBytes * height);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = &data[y * rowBytes];
    png_read_image(png, rows.data());
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        image.dpiX = std::round(resX * 0.0254);
        image.dpiY = std::round(resY * 0.0254);
    }
    png_destroy_read_struct(&png, &info, nullptr);

    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.pixels[(size_t(y) * width + x) * 3 + c] = data[y * rowBytes + x * channels + c];
    return true;
}

}  // namespace simulator
