/* Reading the converted page: headers, colour table and bottom-up rows. */
#include "page_picture.h"

#include <fstream>

namespace host {
namespace gui {
namespace {

// Turns a bitmap file into RGB triples with the top row first. readPagePicture takes the sizes
// from the first 54 bytes, compares them with the file's real length before sizing the pixel
// buffer, then loads the colour table and converts row by row. le32 and le16 build little-endian
// values byte by byte and check no bounds, so their offsets must lie within the header read.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}   // namespace

// When a check of the headers fails, picture is left as it was; when a row cannot be read, it is
// already partly overwritten, so use it only after true.
bool readPagePicture(const std::string& path, PagePicture& picture, std::string& error) {
    // The headers and colour table whole, then one row at a time: a large
    // page is never held twice.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(54);
    if (!in.read(reinterpret_cast<char*>(head.data()), 54) || head[0] != 'B' || head[1] != 'M') {
        error = path + " is not a bitmap file";
        return false;
    }
    uint32_t offBits = le32(head, 10), headerSize = le32(head, 14);
    int32_t width = static_cast<int32_t>(le32(head, 18)), height = static_cast<int32_t>(le32(head, 22));
    int bits = le16(head, 28);
    uint32_t coloursUsed = le32(head, 46);
    // Sizes are read as signed, so a negative height, which marks a top-down bitmap, is refused
    // here.
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        error = path + " has a page size or depth the window cannot show";
        return false;
    }
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32
    // = 8 units, or 32 bytes.
    size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t tableAt = 14 + headerSize;
    // A count of zero means a full table, such as 16 entries at 4 bits.
    size_t colours = bits == 24 ? 0 : (coloursUsed ? coloursUsed : (1u << bits));
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    if (offBits + static_cast<uint64_t>(rowBytes) * height > fileSize || tableAt + colours * 4 > offBits) {
        error = path + " is shorter than its headers say";
        return false;
    }
    std::vector<uint8_t> table(colours * 4);
    in.seekg(static_cast<std::streamoff>(tableAt));
    in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bits;
    picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    std::vector<uint8_t> row(rowBytes);
    in.seekg(static_cast<std::streamoff>(offBits));
    // The rows are stored bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes))) {
            error = "cannot read " + path;
            return false;
        }
        uint8_t* out = picture.rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            if (bits == 24) {
                out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
                continue;
            }
            // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1.
            unsigned index = bits == 8   ? row[x]
                             : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F
                                         : (row[x / 8] >> (7 - x % 8)) & 1;
            if (index >= colours) continue;   // outside the table: black
            // Entries are four bytes, stored blue, green, red, so the order is reversed on output.
            const uint8_t* entry = table.data() + index * 4;
            out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
        }
    }
    return true;
}

}   // namespace gui
}   // namespace host
