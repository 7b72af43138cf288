/*
 * Screenshots: a rectangle of the framebuffer written as an 8-bit RGB PNG.
 * For one window the rectangle is the bounding box of what of the window
 * shows, so a covering window appears in it as it does on the screen.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>

#include "../internal/window_surface.h"
#include "framebuffer.h"
#include "platform/testing/gdi.h"

namespace {

using platform::ScreenRect;

bool shownBounds(HWND hwnd, ScreenRect* bounds) {
    ScreenRect screen{0, 0, platform::framebufferWidth(), platform::framebufferHeight()};
    if (hwnd == 0) {
        *bounds = screen;
        return true;
    }
    platform::WindowDrawArea area;
    if (!platform::windowDrawArea(hwnd, false, &area) || area.visible.empty()) return false;
    ScreenRect box = area.visible.front();
    for (const ScreenRect& r : area.visible) {
        box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
    }
    box.left = std::max(box.left, screen.left), box.top = std::max(box.top, screen.top);
    box.right = std::min(box.right, screen.right), box.bottom = std::min(box.bottom, screen.bottom);
    if (box.left >= box.right || box.top >= box.bottom) return false;
    *bounds = box;
    return true;
}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool writePng(FILE* file, const ScreenRect& box) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(box.right - box.left), png_uint_32(box.bottom - box.top), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    uint8_t* pixels = platform::framebufferPixels();
    int width = platform::framebufferWidth();
    for (int y = box.top; y < box.bottom; ++y)
        png_write_row(png, platform::framebufferPixelAt(pixels, width, box.left, y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}   // namespace

extern "C" BOOL PlatformSaveScreenshot(LPCSTR path, HWND hwnd) {
    ScreenRect box;
    if (!path || !shownBounds(hwnd, &box)) return FALSE;
    FILE* file = std::fopen(path, "wb");
    if (!file) return FALSE;
    bool written = writePng(file, box);
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::remove(path);
    return written && closed ? TRUE : FALSE;
}
