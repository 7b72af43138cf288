// One pass over a picture file, a row at a time from the top, in 8-bit red,
// green, blue: the document readers' common shape.  A reader holds a row
// or a band of rows, never the whole picture, except where the format
// cannot be read in row order (interlaced PNG, decoded whole when opened).
#ifndef SIMULATOR_IMAGE_ROWS_H
#define SIMULATOR_IMAGE_ROWS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace simulator {

// The largest width or height any reader takes; a header that declares
// more is refused before anything is allocated for it.
constexpr uint32_t MaxPictureSide = 65535;

class ImageRows {
public:
    virtual ~ImageRows() = default;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // dots per inch from the file's header; 0 when the file gives none
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }
    // Whether rows cost real work to decode (compressed), rather than a read.
    bool compressed() const { return compressed_; }
    // Rows read so far: the next row nextRow gives.
    uint32_t rowsRead() const { return row_; }

    // The order of the three bytes of a pixel that nextPixels gives.
    enum class PixelOrder { Rgb, Bgr };
    PixelOrder pixelOrder() const { return order_; }

    // Decodes the next row: width() pixels of three bytes in pixelOrder(),
    // valid until the next call (often the reader's own buffer, read in
    // place).  Null once every row is read, or with the reason in error()
    // when the file proves damaged; rows after a failure are not read.
    const uint8_t* nextPixels();
    // The same, copied into rgb (width() * 3 bytes) as red, green, blue.
    bool nextRow(uint8_t* rgb);
    // Passes over rows up to (not including) row; false as nextPixels.
    bool skipTo(uint32_t row);
    const std::string& error() const { return error_; }

protected:
    // The next row's pixels, or null after fail().
    virtual const uint8_t* decodeRow() = 0;
    // Readers that can pass over a row without decoding it say so here.
    virtual bool skipRow() { return decodeRow() != nullptr; }
    // The row buffer of readers that decode into one: width() pixels.
    uint8_t* rowBuffer();
    bool fail(const std::string& why);

    uint32_t width_ = 0, height_ = 0;
    double dpiX_ = 0, dpiY_ = 0;
    PixelOrder order_ = PixelOrder::Rgb;
    bool compressed_ = false;
    std::string error_;

private:
    uint32_t row_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
};

// Opens a BMP, PNG or PNM file (chosen by its first bytes) and checks its
// header; null with the reason in *error.
std::unique_ptr<ImageRows> openImageRows(const std::string& path, std::string* error);
// The readers of each format, for the same.
std::unique_ptr<ImageRows> openBmpRows(const std::string& path, std::string* error);
std::unique_ptr<ImageRows> openPngRows(const std::string& path, std::string* error);
std::unique_ptr<ImageRows> openPnmRows(const std::string& path, std::string* error);

}   // namespace simulator

#endif
