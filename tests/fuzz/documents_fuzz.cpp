/*
 * Fuzz target: the virtual scanner's document readers, through their
 * public loading functions: the whole-picture loaders of BMP, PNG and PNM,
 * their row readers, and any file as a document (the reader chosen by its
 * first bytes), read by a pass of the scan head and probed at points.
 *
 * Input: the reader (0-2 the BMP, PNG, PNM loaders, 3 a document file, 4-6
 * the BMP, PNG, PNM row readers), then the file's bytes.
 *
 * Oracle: a reader returns (no exception, no abort); a refusal says why;
 * an accepted picture has a size within 1..65535 on each side, exactly
 * three bytes a pixel and a dpi that is a finite non-negative number; a
 * row reader gives at most its height of rows, and stops either after the
 * last row or with the reason; a document answers for every position,
 * white beyond its picture.
 */
#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "fuzz_oracle.h"
#include "simulator/document.h"
#include "simulator/image_rows.h"

namespace {

void checkPicture(const simulator::RgbImage& image, const std::string& what) {
    FUZZ_CHECK(image.width >= 1 && image.width <= 65535 && image.height >= 1 && image.height <= 65535,
               what + " accepted a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height));
    FUZZ_CHECK(image.pixels.size() == size_t(image.width) * image.height * 3,
               what + ": the pixels do not fill the picture");
    FUZZ_CHECK(isfinite(image.dpiX) && isfinite(image.dpiY) && image.dpiX >= 0 && image.dpiY >= 0,
               what + ": a dpi that is no number");
}

// One pass over the rows, as the scan head makes it.
void readRows(simulator::ImageRows& rows, const std::string& what) {
    FUZZ_CHECK(rows.width() >= 1 && rows.width() <= 65535 && rows.height() >= 1 && rows.height() <= 65535,
               what + " opened a picture of " + std::to_string(rows.width()) + " x " + std::to_string(rows.height()));
    FUZZ_CHECK(isfinite(rows.dpiX()) && isfinite(rows.dpiY()) && rows.dpiX() >= 0 && rows.dpiY() >= 0,
               what + ": a dpi that is no number");
    std::vector<uint8_t> rgb(size_t(rows.width()) * 3 + 64, 0xA5);
    uint32_t read = 0;
    while (rows.nextRow(rgb.data())) {
        read++;
        FUZZ_CHECK(read <= rows.height(), what + " gave more rows than its height");
        FUZZ_CHECK(std::all_of(rgb.end() - 64, rgb.end(), [](uint8_t b) { return b == 0xA5; }),
                   what + " wrote past its row");
    }
    FUZZ_CHECK(read == rows.height() || !rows.error().empty(), what + " stopped after " + std::to_string(read) +
                                                                   " of " + std::to_string(rows.height()) +
                                                                   " rows without saying why");
    FUZZ_CHECK(!rows.nextRow(rgb.data()), what + " gave a row after it stopped");
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    const unsigned reader = input.choice(7);
    const std::string path = scratchDirectory() + "/document";
    writeWholeFile(path, input.rest());

    static const char* const names[] = {"the BMP loader",    "the PNG loader",     "the PNM loader",
                                        "a document file",   "the BMP row reader", "the PNG row reader",
                                        "the PNM row reader"};
    const std::string what = names[reader];
    std::string error;
    if (reader < 3) {
        simulator::RgbImage image;
        bool (*const load[])(const std::string&, simulator::RgbImage&, std::string*) = {
            simulator::loadBmp, simulator::loadPng, simulator::loadPpm};
        const bool loaded = load[reader](path, image, &error);
        trace(what + (loaded ? " accepted the file" : " refused the file: " + error));
        if (!loaded) {
            FUZZ_CHECK(!error.empty(), what + " refused a file without saying why");
            return 0;
        }
        checkPicture(image, what);
        return 0;
    }
    if (reader > 3) {
        std::unique_ptr<simulator::ImageRows> (*const open[])(const std::string&, std::string*) = {
            simulator::openBmpRows, simulator::openPngRows, simulator::openPnmRows};
        std::unique_ptr<simulator::ImageRows> rows = open[reader - 4](path, &error);
        trace(what + (rows ? " opened the file" : " refused the file: " + error));
        if (!rows) {
            FUZZ_CHECK(!error.empty(), what + " refused a file without saying why");
            return 0;
        }
        readRows(*rows, what);
        return 0;
    }
    std::shared_ptr<const simulator::Document> document = simulator::Document::fromFile(path, 0, &error);
    trace(what + (document ? " was opened" : " was refused: " + error));
    if (!document) {
        FUZZ_CHECK(!error.empty(), what + " was refused without saying why");
        return 0;
    }
    FUZZ_CHECK(!document->isChart(), what + " became the test chart");
    std::unique_ptr<simulator::ImageRows> rows = document->openRows(&error);
    FUZZ_CHECK(rows != nullptr, what + " was opened but cannot be read: " + error);
    FUZZ_CHECK(rows->width() == document->width() && rows->height() == document->height(), what + " changed its size");
    readRows(*rows, what);
    // Corners, the middle and beyond the right and bottom edges, as a scan samples them.
    const uint64_t far = uint64_t(1) << 40;
    const uint64_t xs[] = {0, 1, 12700, 25400 * 100, far}, ys[] = {0, 25400, 25400 * 50, far};
    for (uint64_t x : xs)
        for (uint64_t y : ys) {
            const simulator::Rgb colour = document->colourAt(x, y);
            if (x == far || y == far) FUZZ_CHECK(colour == simulator::Rgb(), what + " is not white beyond its picture");
        }
    return 0;
}
