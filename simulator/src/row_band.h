// Reads the rows of a raster stored uncompressed in a file, a band of rows
// per read, in either order on disk (a bottom-up bitmap holds its top row
// last).  Only the band is held, however large the picture.
#ifndef SIMULATOR_ROW_BAND_H
#define SIMULATOR_ROW_BAND_H

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

// Opens a picture file for reading: its descriptor (the caller's to close)
// and its size in *bytes, or -1 when it cannot be opened or its size read.
int openPictureFile(const std::string& path, uint64_t* bytes);

class RowBand {
public:
    // fd stays the caller's.  rasterOffset: where the first row on disk
    // starts; stride: bytes per row on disk; bottomUp: the picture's top
    // row is the last on disk.
    RowBand(int fd, uint64_t rasterOffset, size_t stride, uint32_t rows, bool bottomUp);

    // The stored bytes of picture row y (0 = top); rows must be asked in
    // ascending order.  Null when the file cannot be read there.
    const uint8_t* row(uint32_t y);

private:
    int fd_;
    uint64_t offset_;
    size_t stride_;
    uint32_t rows_;
    bool bottomUp_;
    uint32_t bandRows_;
    // picture rows first_ .. first_ + held_ - 1 are in band_
    uint32_t first_ = 0, held_ = 0;
    std::vector<uint8_t> band_;
};

}   // namespace simulator

#endif
