// Documents: placement of the chart or an image on a source, by position,
// and the passes over an image's rows.
#include "simulator/document.h"

#include <cmath>
#include <cstring>

#include "read_ahead.h"
#include "simulator/image_rows.h"

namespace simulator {

namespace {

// Reads every row of an opened picture into an RgbImage.
bool decodeWhole(std::unique_ptr<ImageRows> rows, const std::string& path, RgbImage& image, std::string* error) {
    // The opener was given the same error pointer, so no message is added here.
    if (!rows) return false;
    image.width = rows->width();
    image.height = rows->height();
    image.dpiX = rows->dpiX();
    image.dpiY = rows->dpiY();
    image.pixels.resize(size_t(image.width) * image.height * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        // Each row is decoded straight into its place. After a failure the image keeps its full
        // size but only the rows read so far.
        if (rows->nextRow(&image.pixels[size_t(y) * image.width * 3])) continue;
        if (error) *error = path + ": " + rows->error();
        return false;
    }
    return true;
}

// The rows of a picture held in memory.
class MemoryRows : public ImageRows {
public:
    // Shares ownership of the picture, so these rows stay valid even if the Document that opened
    // them goes away.
    explicit MemoryRows(std::shared_ptr<const RgbImage> picture) : picture_(std::move(picture)) {
        width_ = picture_->width;
        height_ = picture_->height;
        dpiX_ = picture_->dpiX;
        dpiY_ = picture_->dpiY;
    }

protected:
    const uint8_t* decodeRow() override { return &picture_->pixels[size_t(rowsRead()) * width_ * 3]; }
    bool skipRow() override { return true; }

private:
    std::shared_ptr<const RgbImage> picture_;
};

// The pixel of an image laid out at dpi that holds a position; -1 from the
// image's far edge on.
int64_t pixelHolding(uint64_t position, double dpi, uint32_t pixels) {
    // Half an inch at 300 dpi falls on pixel 150, which a picture 200 wide has; one 150 wide ends
    // at pixel 149, so the result is -1.
    const double pixel = std::floor(double(position) * dpi / PositionUnitsPerInch);
    return pixel >= pixels ? -1 : int64_t(pixel);
}

// A resolution of zero or less counts as not given; the last resort of 100 keeps the result above
// zero.
double dpiOrFallback(double dpi, double fallback) {
    if (dpi > 0) return dpi;
    return fallback > 0 ? fallback : 100;
}

}   // namespace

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
    doc->dpiX_ = dpiOrFallback(image.dpiX, fallbackDpi);
    doc->dpiY_ = dpiOrFallback(image.dpiY, fallbackDpi);
    doc->width_ = image.width;
    doc->height_ = image.height;
    // Moved last, once the size and resolution have been read from image.
    doc->picture_ = std::make_shared<const RgbImage>(std::move(image));
    return doc;
}

std::shared_ptr<const Document> Document::fromFile(const std::string& path, double dpiOverride, std::string* error) {
    // Opened only to check the file and learn its size and resolution. The reader is dropped on
    // return and openRows opens the path again, so the file must stay in place while the document
    // is in use.
    const std::unique_ptr<ImageRows> rows = openImageRows(path, error);
    if (!rows) return nullptr;
    std::shared_ptr<Document> doc(new Document());
    doc->isChart_ = false;
    doc->path_ = path;
    doc->width_ = rows->width();
    doc->height_ = rows->height();
    // A positive override wins over the file's own resolution, which otherwise applies when it has
    // one.
    doc->dpiX_ = dpiOverride > 0 ? dpiOverride : dpiOrFallback(rows->dpiX(), 100);
    doc->dpiY_ = dpiOverride > 0 ? dpiOverride : dpiOrFallback(rows->dpiY(), 100);
    return doc;
}

// Each successful call starts a new pass with a reader of its own. A picture in memory is
// preferred, then the file; the chart has neither and gives null.
std::unique_ptr<ImageRows> Document::openRows(std::string* error) const {
    if (picture_) return std::make_unique<MemoryRows>(picture_);
    if (path_.empty()) {
        if (error) *error = "the test chart has no rows to read";
        return nullptr;
    }
    // compressed rows are decoded on a thread of their own, ahead of the
    // scan; rows that are only read cost less than handing them over
    std::unique_ptr<ImageRows> rows = openImageRows(path_, error);
    return rows && rows->compressed() ? readAhead(std::move(rows)) : std::move(rows);
}

int64_t Document::imageColumn(uint64_t x) const { return pixelHolding(x, dpiX_, width_); }

int64_t Document::imageRow(uint64_t y) const { return pixelHolding(y, dpiY_, height_); }

// For an image, each call opens a new pass and skips down to the row, so reading many pixels this
// way is slow. A position off the image and a failed read both give the default Rgb.
Rgb Document::colourAt(uint64_t x, uint64_t y) const {
    if (isChart_) return testChartColour(x, y);
    const int64_t px = imageColumn(x), py = imageRow(y);
    if (px < 0 || py < 0) return Rgb{};
    std::unique_ptr<ImageRows> rows = openRows(nullptr);
    std::vector<uint8_t> row(size_t(width_) * 3);
    if (!rows || !rows->skipTo(uint32_t(py)) || !rows->nextRow(row.data())) return Rgb{};
    const uint8_t* p = &row[size_t(px) * 3];
    return Rgb{p[0], p[1], p[2]};
}

}   // namespace simulator
