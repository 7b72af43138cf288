/*
 * The PNG writer's image data: read back through libpng's reader (which
 * checks every chunk's CRC) the pixels are the scan file's, for every pixel
 * kind and for pages of one row, of one column and of many compression
 * blocks with block boundaries inside rows; the rows before compression are
 * byte for byte those libpng's own writer filters (what PNG optimisers
 * start from); the zlib stream inflates with its Adler-32; and a page that
 * fails or is stopped while the workers deflate is reported, the workers
 * gone with it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <random>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::Format;

struct Chunk {
    std::string type;
    Bytes data;
};

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The file's chunks in order; empty if the signature or a CRC is wrong.
std::vector<Chunk> chunksOf(const Bytes& file) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<Chunk> chunks;
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return {};
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = bigEndian(&file[at]);
        if (at + 12 + length > file.size()) return {};
        const uint8_t* type = &file[at + 4];
        if (crc32(crc32(0, nullptr, 0), type, 4 + length) != bigEndian(type + 4 + length)) return {};
        chunks.push_back({std::string(type, type + 4), Bytes(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    return chunks;
}

// The IDAT chunks' zlib stream inflated: the filtered rows, each with its
// filter type byte.  zlib checks the stream's header and its Adler-32.
bool filteredRows(const Bytes& file, Bytes& rows) {
    Bytes stream;
    const std::vector<Chunk> chunks = chunksOf(file);
    if (chunks.empty() || chunks[0].type != "IHDR") return false;
    const Bytes& ihdr = chunks[0].data;
    const size_t bitsPerPixel = size_t(ihdr[8]) * (ihdr[9] == PNG_COLOR_TYPE_RGB ? 3 : 1);
    const size_t expected = (1 + (bigEndian(&ihdr[0]) * bitsPerPixel + 7) / 8) * bigEndian(&ihdr[4]);
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    rows.assign(expected + 1, 0);
    uLongf length = static_cast<uLongf>(rows.size());
    if (stream.empty() || uncompress(rows.data(), &length, stream.data(), uLong(stream.size())) != Z_OK) return false;
    rows.resize(length);
    return length == expected;
}

// The page through libpng's own writer, with the header our file declares
// and libpng's default filtering: the rows libpng would compress.
Bytes libpngFile(const std::string& scanFile, const Bytes& ours) {
    const std::vector<Chunk> chunks = chunksOf(ours);
    const Bytes& ihdr = chunks.at(0).data;
    host::output::ScanFileReader reader;
    std::string error;
    if (!reader.open(scanFile, error)) return {};
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_color> palette;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "PLTE")
            for (size_t i = 0; i + 2 < chunk.data.size(); i += 3)
                palette.push_back({chunk.data[i], chunk.data[i + 1], chunk.data[i + 2]});
    std::vector<uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, bigEndian(&ihdr[0]), bigEndian(&ihdr[4]), ihdr[8], ihdr[9], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    if (reader.info().kind == host::output::PixelKind::Mono1) png_set_invert_mono(png);
    if (!palette.empty() && ihdr[8] < 8) png_set_packing(png);
    for (uint32_t y = 0; y < reader.info().height; ++y) {
        if (!reader.nextRow(row, error)) png_error(png, "short page");
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The pixels as libpng's reader gives them in RGB; empty if it refuses the file.
Bytes decodedRgb(const Bytes& file, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    width = image.width;
    height = image.height;
    return pixels;
}

class PngWriterTest : public OutputTest {
protected:
    // A scan file of the recipe whose pixel bytes (8 or 24 bits a pixel)
    // are byteAt(byte of the row, row from the top).
    template <typename ByteAt>
    std::string pageOfBytes(const PageRecipe& page, const std::string& name, ByteAt byteAt) {
        Bytes file = buildScanFile(page);
        const size_t rowBytes = rowBytesOf(page), used = size_t(page.width) * bitCountOf(page.dataType) / 8;
        for (uint32_t stored = 0; stored < page.height; ++stored)
            for (size_t i = 0; i < used; ++i)
                file[pixelOffsetOf(page) + stored * rowBytes + i] = byteAt(i, page.height - 1 - stored);
        writeBytes(path(name), file);
        return path(name);
    }
};

TEST_F(PngWriterTest, PagesReadBackAndFilterAsLibpngFiltersThem) {
    std::vector<PageRecipe> pages;
    for (const TypeCase& type : everyType()) pages.push_back({type.dataType, 37, 29});
    const std::vector<PageRecipe> shapes = {
        {0x0108, 3001, 1},     // one row: None and Sub only
        {0x0008, 1, 50},       // one column: None and Up only
        {0x0108, 1000, 150},   // 450 KB of rows in 128 KB blocks, each cut inside a row
        {0x0008, 700, 1000},   // many blocks
        {0x0104, 900, 700},    // many blocks of unfiltered palette rows
        {0x0001, 3000, 800},   // monochrome over two blocks
        {0x0101, 2001, 300},   // 4-bit palette rows, an odd pixel at the end
    };
    pages.insert(pages.end(), shapes.begin(), shapes.end());
    for (const PageRecipe& page : pages) {
        SCOPED_TRACE("type " + std::to_string(page.dataType) + ", " + std::to_string(page.width) + "x" +
                     std::to_string(page.height));
        const std::string scan = scanFile(page), output = path("page.png");
        ASSERT_EQ(writeDocument(Format::Png, {page}, output), "");
        const Bytes ours = readBytes(output);

        uint32_t width = 0, height = 0;
        const Bytes rgb = decodedRgb(ours, width, height);
        ASSERT_FALSE(rgb.empty()) << "libpng refused the file";
        ASSERT_EQ(width, page.width);
        ASSERT_EQ(height, page.height);
        size_t wrong = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const Colour c = colourAt(page, x, y);
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                wrong += p[0] != c.r || p[1] != c.g || p[2] != c.b;
            }
        EXPECT_EQ(wrong, 0u);

        const Bytes theirs = libpngFile(scan, ours);
        ASSERT_FALSE(theirs.empty());
        Bytes ourRows, theirRows;
        ASSERT_TRUE(filteredRows(ours, ourRows)) << "zlib refused the stream, or it holds too few rows";
        ASSERT_TRUE(filteredRows(theirs, theirRows));
        EXPECT_TRUE(ourRows == theirRows) << "the rows before compression differ from libpng's";
        EXPECT_EQ(chunksOf(ours).back().type, "IEND");
    }
}

// Grey that alternates 100, 50 along the row or the column, which Average
// would take best: on a single row or column libpng does not try it.
TEST_F(PngWriterTest, ASingleRowOrColumnIsFilteredAsLibpngFiltersIt) {
    for (const PageRecipe& page : {PageRecipe{0x0008, 64, 1}, PageRecipe{0x0008, 1, 64}, PageRecipe{0x0008, 64, 2}}) {
        SCOPED_TRACE(std::to_string(page.width) + "x" + std::to_string(page.height));
        const std::string scan =
            pageOfBytes(page, "alternating.bmp", [](size_t x, uint32_t y) { return uint8_t((x + y) % 2 ? 50 : 100); });
        const std::string output = path("alternating.png");
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string error;
        auto writer = host::output::openDocumentWriter(Format::Png, fd, {}, error);
        ASSERT_NE(writer, nullptr) << error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scan, error) && writer->addPage(reader, error) && writer->finish(error)) << error;
        close(fd);
        const Bytes ours = readBytes(output), theirs = libpngFile(scan, ours);
        Bytes ourRows, theirRows;
        ASSERT_TRUE(filteredRows(ours, ourRows));
        ASSERT_TRUE(filteredRows(theirs, theirRows));
        EXPECT_TRUE(ourRows == theirRows) << "the rows before compression differ from libpng's";
        if (page.height == 2) {
            EXPECT_EQ(ourRows[65], 3) << "where it may, Average takes the second row";
        }
    }
}

TEST_F(PngWriterTest, APageThatFailsOrStopsMidwayIsReportedAndItsWorkersEnd) {
    const PageRecipe page{0x0108, 1000, 1000};
    // Noise, so the compressed page is larger than the output's buffer and
    // the device refuses bytes while the workers still deflate.
    std::mt19937 random(1);
    const std::string scan = pageOfBytes(page, "noise.bmp", [&random](size_t, uint32_t) { return uint8_t(random()); });
    struct Case {
        const char* name;
        const char* device;
        int rowsAllowed;
        const char* error;
    };
    const Case cases[] = {
        {"a full device", "/dev/full", 1000000, "No space left on device"},
        {"a stopped page", nullptr, 600, "stopped at row 601 of 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t threadsBefore = threadsOfThisProcess();
        const int fd =
            c.device ? open(c.device, O_WRONLY) : open(path("stopped.png").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        int rowsAllowed = c.rowsAllowed;
        host::output::WriteOptions options;
        options.keepGoing = [&rowsAllowed] { return rowsAllowed-- > 0; };
        std::string error;
        auto writer = host::output::openDocumentWriter(Format::Png, fd, options, error);
        ASSERT_NE(writer, nullptr) << error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scan, error)) << error;
        EXPECT_FALSE(writer->addPage(reader, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_LT(reader.rowsRead(), page.height) << "the failure ends the page where it happens";
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
        std::string again;
        EXPECT_FALSE(writer->finish(again));
        EXPECT_EQ(again, error);
        close(fd);
    }
}

}   // namespace
}   // namespace outputtest
