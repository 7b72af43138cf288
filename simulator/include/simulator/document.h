// What lies on a document source: the built-in test chart or an image file
// placed at its physical size with its top-left corner at the source's
// origin.  Everything outside the document reads as white (the lid, or the
// bare light of the transparency window).
#ifndef SIMULATOR_DOCUMENT_H
#define SIMULATOR_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace simulator {

struct Rgb {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Positions on a document are counted in micrometres, so that both inch
// and millimetre figures land on whole units.
constexpr uint32_t PositionUnitsPerInch = 25400;
constexpr uint32_t PositionUnitsPerMm = 1000;

// A decoded picture, rows top first, three bytes (red, green, blue) a pixel.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    // dots per inch from the file's header; 0 when the file gives none
    double dpiX = 0;
    double dpiY = 0;
};

// The decoders return false and say why in *error.
bool loadBmp(const std::string& path, RgbImage& image, std::string* error);
bool loadPng(const std::string& path, RgbImage& image, std::string* error);
// Binary PPM (P6) and PGM (P5); these carry no dpi.
bool loadPpm(const std::string& path, RgbImage& image, std::string* error);
// Chooses the decoder from the file's first bytes.
bool loadImageFile(const std::string& path, RgbImage& image, std::string* error);

class ImageRows;

class Document {
public:
    // The test chart (simulator/test_chart.h gives its features).
    static std::shared_ptr<const Document> testChart();
    // A picture held in memory, at its own dpi, or at fallbackDpi where it gives none.
    static std::shared_ptr<const Document> fromImage(RgbImage image, double fallbackDpi);
    // An image file, checked now and read again, a row at a time, by every
    // pass of the scan head over it: the picture is never held whole (an
    // interlaced PNG excepted).  Null with *error when the file cannot be read.
    static std::shared_ptr<const Document> fromFile(const std::string& path, double dpiOverride, std::string* error);

    // The colour at a position in PositionUnitsPerInch units from the
    // top-left corner: a probe for single points (a file document is read
    // down to the position for it); scans read rows through openRows.
    Rgb colourAt(uint64_t x, uint64_t y) const;

    bool isChart() const { return isChart_; }
    // The file it is read from; "" for the chart and a picture in memory.
    const std::string& path() const { return path_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // The image pixel column (row) that holds a position, or -1 beyond the
    // image's right (bottom) edge, where the document reads white.
    int64_t imageColumn(uint64_t x) const;
    int64_t imageRow(uint64_t y) const;
    // A pass over the image's rows from the top (not for the chart); null
    // with *error when the file can no longer be read.
    std::unique_ptr<ImageRows> openRows(std::string* error) const;

private:
    Document() = default;
    bool isChart_ = true;
    // a picture in memory, or the file it is read from
    std::shared_ptr<const RgbImage> picture_;
    std::string path_;
    uint32_t width_ = 0, height_ = 0;
    double dpiX_ = 0;
    double dpiY_ = 0;
};

// The chart's colour at a position; exposed so that tests name the regions
// they sample instead of repeating its geometry.
Rgb testChartColour(uint64_t x, uint64_t y);

}   // namespace simulator

#endif
