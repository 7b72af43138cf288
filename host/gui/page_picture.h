/*
 * The last scanned page as the host window shows it: the plain bitmap file
 * FILECONVERT made, read into top-down 24-bit pixels.
 */
#ifndef HOST_GUI_PAGE_PICTURE_H
#define HOST_GUI_PAGE_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace gui {

struct PagePicture {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    std::vector<uint8_t> rgb;   // width x height x 3, top row first
    bool empty() const { return width == 0 || height == 0; }
    const uint8_t* pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// Reads a device-independent bitmap file of 1, 4, 8 or 24 bits; false with a reason.
bool readPagePicture(const std::string& path, PagePicture& picture, std::string& error);

}   // namespace gui
}   // namespace host

#endif
