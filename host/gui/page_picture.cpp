/* Reading the converted page: headers, colour table and bottom-up rows. */
#include "page_picture.h"

#include <fstream>
#include <iterator>

namespace host {
namespace gui {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}   // namespace

bool readPagePicture(const std::string& path, PagePicture& picture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
        error = path + " is not a bitmap file";
        return false;
    }
    uint32_t offBits = le32(file, 10), headerSize = le32(file, 14);
    int32_t width = static_cast<int32_t>(le32(file, 18)), height = static_cast<int32_t>(le32(file, 22));
    int bits = le16(file, 28);
    uint32_t coloursUsed = le32(file, 46);
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        error = path + " has a page size or depth the window cannot show";
        return false;
    }
    size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t tableAt = 14 + headerSize;
    size_t colours = bits == 24 ? 0 : (coloursUsed ? coloursUsed : (1u << bits));
    if (offBits + rowBytes * height > file.size() || tableAt + colours * 4 > offBits) {
        error = path + " is shorter than its headers say";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bits;
    picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = file.data() + offBits + rowBytes * (height - 1 - y);
        uint8_t* out = picture.rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            if (bits == 24) {
                out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
                continue;
            }
            unsigned index = bits == 8   ? row[x]
                             : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F
                                         : (row[x / 8] >> (7 - x % 8)) & 1;
            if (index >= colours) continue;   // outside the table: black
            const uint8_t* entry = file.data() + tableAt + index * 4;
            out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
        }
    }
    return true;
}

}   // namespace gui
}   // namespace host
