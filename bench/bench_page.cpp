// bench-page: the benchmarks' photographic page and a decode-alone run.
//   bench-page make WIDTH HEIGHT DPI FILE.bmp|FILE.ppm|FILE.png
//       writes a smooth, noisy, many-coloured picture, the same on every
//       run: broad gradients and slow waves in each channel with a
//       pixel-sized noise on top, as a photograph of a scene has
//   bench-page decode FILE
//       reads every row of a document through the virtual scanner's
//       readers and nothing else, for the "decoding alone" reference
//   bench-page write SIZE FILE [--no-sync]
//       replaces FILE with SIZE bytes the way kdscan replaces a page (a
//       scratch file beside it, written in 1 MiB runs, made durable with
//       fsync, renamed over it) and does nothing else: the least any
//       program that writes such a page can take, for the "writing alone"
//       reference
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simulator/image_rows.h"

namespace {

// The conversion truncates rather than rounds: 99.9 gives 99, -2 gives 0 and 300 gives 255.
uint8_t clampByte(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One row of the picture, red, green, blue.
void photoRow(uint32_t width, uint32_t height, uint32_t y, uint8_t* rgb) {
    const double v = double(y) / height;
    for (uint32_t x = 0; x < width; ++x, rgb += 3) {
        const double u = double(x) / width;
        // The noise hashes the pixel's coordinates instead of drawing from a generator, so a
        // pixel's value does not depend on the order of the rows: the bottom-up BMP and the
        // top-down PPM and PNG get the same picture. The unsigned products wrap by design.
        uint32_t h = x * 73856093u ^ y * 19349663u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        // Three separate bytes of one hash, each scaled to -0.5..0.5, keep the channels' noise
        // apart; times 24 below, that is at most 12 levels either way.
        const double n0 = double(h & 0xFF) / 255 - 0.5, n1 = double((h >> 8) & 0xFF) / 255 - 0.5,
                     n2 = double((h >> 16) & 0xFF) / 255 - 0.5;
        // Red can reach 40 - 30 - 12 = -2 at the left edge, so the clamp matters here; green and
        // blue stay within 0..255 by their own terms.
        rgb[0] = clampByte(40 + 170 * u + 30 * std::sin(9 * v + 4 * u) + 24 * n0);
        rgb[1] = clampByte(60 + 140 * v + 35 * std::sin(7 * u - 3 * v) + 24 * n1);
        rgb[2] = clampByte(90 + 80 * (1 - u * v) + 40 * std::cos(11 * u * v) + 24 * n2);
    }
}

// The length is tested first because the subtraction is unsigned and would wrap for a string
// shorter than the tail. Case counts: ".BMP" does not match ".bmp".
bool endsWith(const std::string& s, const char* tail) {
    return s.size() >= std::strlen(tail) && s.compare(s.size() - std::strlen(tail), std::string::npos, tail) == 0;
}

// Appends the low n bytes of v, lowest first, whatever the machine's byte order: 54 in 4 bytes
// becomes 54, 0, 0, 0.
void put(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

int makeBmp(FILE* f, uint32_t w, uint32_t h, uint32_t dpi) {
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> header;
    header.push_back('B'), header.push_back('M');
    put(header, 54 + stride * h, 4), put(header, 0, 4), put(header, 54, 4);
    put(header, 40, 4), put(header, w, 4), put(header, h, 4), put(header, 1, 2), put(header, 24, 2);
    put(header, 0, 4), put(header, stride * h, 4);
    const uint32_t ppm = uint32_t(std::lround(dpi / 0.0254));
    put(header, ppm, 4), put(header, ppm, 4), put(header, 0, 4), put(header, 0, 4);
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<uint8_t> rgb(size_t(w) * 3), row(stride, 0);
    for (uint32_t fileRow = 0; fileRow < h; ++fileRow) {   // bottom-up
        photoRow(w, h, h - 1 - fileRow, rgb.data());
        for (uint32_t x = 0; x < w; ++x)
            row[3 * x] = rgb[3 * x + 2], row[3 * x + 1] = rgb[3 * x + 1], row[3 * x + 2] = rgb[3 * x];
        std::fwrite(row.data(), 1, stride, f);
    }
    return 0;
}

int makePpm(FILE* f, uint32_t w, uint32_t h) {
    // PPM has no field for the resolution, which is why this writer takes no dpi.
    std::fprintf(f, "P6\n%u %u\n255\n", w, h);
    std::vector<uint8_t> rgb(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        photoRow(w, h, y, rgb.data());
        std::fwrite(rgb.data(), 1, rgb.size(), f);
    }
    return 0;
}

int makePng(FILE* f, uint32_t w, uint32_t h, uint32_t dpi) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const uint32_t ppm = uint32_t(std::lround(dpi / 0.0254));
    // Must come before png_write_info, which writes the chunks that precede the pixels.
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    std::vector<uint8_t> rgb(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        photoRow(w, h, y, rgb.data());
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

int make(uint32_t w, uint32_t h, uint32_t dpi, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::perror(path.c_str()), 1;
    const int rc = endsWith(path, ".bmp")   ? makeBmp(f, w, h, dpi)
                   : endsWith(path, ".png") ? makePng(f, w, h, dpi)
                                            : makePpm(f, w, h);
    return std::fclose(f) == 0 ? rc : 1;
}

int decode(const std::string& path) {
    std::string error;
    auto rows = simulator::openImageRows(path, &error);
    if (!rows) return std::fprintf(stderr, "bench-page: %s\n", error.c_str()), 1;
    std::vector<uint8_t> rgb(size_t(rows->width()) * 3);
    unsigned sum = 0;
    while (rows->nextRow(rgb.data())) sum += rgb[0];
    if (!rows->error().empty()) return std::fprintf(stderr, "bench-page: %s\n", rows->error().c_str()), 1;
    return sum == 0xFFFFFFFF;   // keeps the rows from being optimised away
}

int writeAlone(uint64_t size, const std::string& path, bool durable) {
    const std::string scratch = path + ".bench-page";
    const int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::perror(scratch.c_str()), 1;
    const std::vector<char> run(1 << 20, 'x');
    for (uint64_t at = 0; at < size; at += run.size()) {
        const size_t count = size_t(std::min<uint64_t>(run.size(), size - at));
        if (pwrite(fd, run.data(), count, off_t(at)) != ssize_t(count)) return std::perror(scratch.c_str()), 1;
    }
    if ((durable && fsync(fd) != 0) || close(fd) != 0) return std::perror(scratch.c_str()), 1;
    if (rename(scratch.c_str(), path.c_str()) != 0) return std::perror(path.c_str()), 1;
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "make")
        return make(uint32_t(std::atoi(argv[2])), uint32_t(std::atoi(argv[3])), uint32_t(std::atoi(argv[4])), argv[5]);
    if (argc == 3 && std::string(argv[1]) == "decode") return decode(argv[2]);
    if ((argc == 4 || (argc == 5 && std::string(argv[4]) == "--no-sync")) && std::string(argv[1]) == "write")
        return writeAlone(std::strtoull(argv[2], nullptr, 10), argv[3], argc == 4);
    std::fprintf(stderr,
                 "usage: bench-page make WIDTH HEIGHT DPI FILE.bmp|.ppm|.png\n"
                 "       bench-page decode FILE\n"
                 "       bench-page write SIZE FILE [--no-sync]\n");
    return 2;
}
