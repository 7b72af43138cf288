// The row order every reader keeps, and the choice of reader by a file's
// first bytes.
#include "simulator/image_rows.h"

#include <cstdio>
#include <vector>

namespace simulator {

bool ImageRows::nextRow(uint8_t* rgb) {
    if (failed_ || row_ >= height_) return false;
    if (!decodeRow(rgb)) return failed_ = true, false;
    ++row_;
    return true;
}

bool ImageRows::skipTo(uint32_t row) {
    while (row_ < row) {
        if (failed_ || row_ >= height_) return false;
        if (!skipRow()) return failed_ = true, false;
        ++row_;
    }
    return true;
}

bool ImageRows::skipRow() {
    std::vector<uint8_t> scratch(size_t(width_) * 3);
    return decodeRow(scratch.data());
}

bool ImageRows::fail(const std::string& why) {
    error_ = why;
    return false;
}

std::unique_ptr<ImageRows> openImageRows(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    unsigned char magic[4] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return openBmpRows(path, error);
    if (got == 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        return openPngRows(path, error);
    if (got >= 2 && magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6')) return openPnmRows(path, error);
    if (error) *error = path + ": not a BMP, PNG or PPM file";
    return nullptr;
}

}  // namespace simulator
