// Documents: placement of the chart or an image on a source, by position.
#include "simulator/document.h"

#include <cmath>

#include "simulator/image_rows.h"

namespace simulator {

namespace {

// Reads every row of an opened picture into an RgbImage.
bool decodeWhole(std::unique_ptr<ImageRows> rows, const std::string& path, RgbImage& image,
                 std::string* error) {
    if (!rows) return false;
    image.width = rows->width();
    image.height = rows->height();
    image.dpiX = rows->dpiX();
    image.dpiY = rows->dpiY();
    image.pixels.resize(size_t(image.width) * image.height * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        if (rows->nextRow(&image.pixels[size_t(y) * image.width * 3])) continue;
        if (error) *error = path + ": " + rows->error();
        return false;
    }
    return true;
}

}  // namespace

bool loadImageFile(const std::string& path, RgbImage& image, std::string* error) {
    return decodeWhole(openImageRows(path, error), path, image, error);
}
bool loadBmp(const std::string& path, RgbImage& image, std::string* error) {
    return decodeWhole(openBmpRows(path, error), path, image, error);
}
bool loadPng(const std::string& path, RgbImage& image, std::string* error) {
    return decodeWhole(openPngRows(path, error), path, image, error);
}
bool loadPpm(const std::string& path, RgbImage& image, std::string* error) {
    return decodeWhole(openPnmRows(path, error), path, image, error);
}

std::shared_ptr<const Document> Document::testChart() {
    static const std::shared_ptr<const Document> chart(new Document());
    return chart;
}

std::shared_ptr<const Document> Document::fromImage(RgbImage image, double fallbackDpi) {
    std::shared_ptr<Document> doc(new Document());
    doc->isChart_ = false;
    doc->dpiX_ = image.dpiX > 0 ? image.dpiX : fallbackDpi;
    doc->dpiY_ = image.dpiY > 0 ? image.dpiY : fallbackDpi;
    if (doc->dpiX_ <= 0) doc->dpiX_ = 100;
    if (doc->dpiY_ <= 0) doc->dpiY_ = 100;
    doc->image_ = std::move(image);
    return doc;
}

std::shared_ptr<const Document> Document::fromFile(const std::string& path, double dpiOverride,
                                                   std::string* error) {
    RgbImage image;
    if (!loadImageFile(path, image, error)) return nullptr;
    if (dpiOverride > 0) image.dpiX = image.dpiY = dpiOverride;
    return fromImage(std::move(image), 100);
}

namespace {

// The pixel of an image laid out at dpi that holds a position; -1 from the
// image's far edge on.
int64_t pixelHolding(uint64_t position, double dpi, uint32_t pixels) {
    const double pixel = std::floor(double(position) * dpi / PositionUnitsPerInch);
    return pixel >= pixels ? -1 : int64_t(pixel);
}

}  // namespace

int64_t Document::imageColumn(uint64_t x) const { return pixelHolding(x, dpiX_, image_.width); }

int64_t Document::imageRow(uint64_t y) const { return pixelHolding(y, dpiY_, image_.height); }

Rgb Document::colourAt(uint64_t x, uint64_t y) const {
    if (isChart_) return testChartColour(x, y);
    const int64_t px = imageColumn(x), py = imageRow(y);
    if (px < 0 || py < 0) return Rgb{};
    const uint8_t* p = &image_.pixels[(size_t(py) * image_.width + size_t(px)) * 3];
    return Rgb{p[0], p[1], p[2]};
}

}  // namespace simulator
