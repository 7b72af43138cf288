/*
 * PNG, one row at a time as the reader delivers it: 1-bit grey for
 * monochrome, 8-bit grey for grey, a palette image (at the smallest bit
 * depth that holds the table) for the palette types, 8-bit RGB for full
 * colour; the resolution in pHYs, the title and creation time as text
 * chunks.
 *
 * libpng writes the chunks before the image data.  The rows are filtered
 * as libpng filters them (png_filters.h) and compressed at zlib's best
 * level on several threads (parallel_deflate.h), which makes the image
 * data as small as a single-threaded best-level deflate at about the time
 * zlib's default level takes alone; the IDAT and IEND chunks are framed here.
 *
 * libpng reports errors by longjmp.  Every libpng call is made inside
 * guarded(), whose frame holds the jump buffer, so a jump never crosses a
 * frame of ours that owns anything.
 */
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "parallel_deflate.h"
#include "png_filters.h"
#include "writer_base.h"

namespace host::output {

namespace {

// zlib's best effort, as PNG optimisers use it: on the test chart at
// 300 dpi it writes 62 % of the default level's bytes in 256 colours, 91 %
// in grey and 96 % in full colour, in four to seven times the default's time
// on one thread.
constexpr int CompressionLevel = 9;
// The largest IDAT chunk written; decoders take the data in any cut.
constexpr size_t IdatChunkBytes = 64 * 1024;

struct PngState {
    FdOutput* out;
    std::string message;   // libpng's own words for its failure
};

void onError(png_structp png, png_const_charp message) {
    static_cast<PngState*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (!state->out->write(data, length)) png_error(png, "write failed");
}
void onFlush(png_structp) {}

template <typename Call>
bool guarded(png_structp png, const Call& call) {
    if (setjmp(png_jmpbuf(png))) return false;
    call();
    return true;
}

uint32_t pixelsPerMetre(uint32_t dpi) { return static_cast<uint32_t>((dpi * 10000ull + 127) / 254); }

int paletteDepth(size_t entries) { return entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8; }

void putBigEndian(uint32_t value, uint8_t* out) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// One chunk: its length, type, data and the CRC of type and data.
bool writeChunk(FdOutput& out, const char type[4], const uint8_t* data, size_t count, std::string& why) {
    uint8_t head[8], tail[4];
    putBigEndian(static_cast<uint32_t>(count), head);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    if (count) crc = crc32(crc, data, static_cast<uInt>(count));
    putBigEndian(static_cast<uint32_t>(crc), tail);
    if (out.write(head, sizeof head) && (!count || out.write(data, count)) && out.write(tail, sizeof tail)) return true;
    return host::fail(why, out.error());
}

// The compressed image data cut into IDAT chunks of IdatChunkBytes.
class IdatChunks {
public:
    explicit IdatChunks(FdOutput& out) : out_(out) { pending_.reserve(IdatChunkBytes); }

    bool add(const uint8_t* data, size_t count, std::string& why) {
        while (count > 0) {
            const size_t take = std::min(count, IdatChunkBytes - pending_.size());
            pending_.insert(pending_.end(), data, data + take);
            data += take;
            count -= take;
            if (pending_.size() == IdatChunkBytes && !flush(why)) return false;
        }
        return true;
    }
    bool flush(std::string& why) {
        if (pending_.empty()) return true;
        const bool written = writeChunk(out_, "IDAT", pending_.data(), pending_.size(), why);
        pending_.clear();
        return written;
    }

private:
    FdOutput& out_;
    std::vector<uint8_t> pending_;
};

// A row as PNG holds it before filtering: monochrome with 1 = white,
// palette indices packed at the image's bit depth.
class RowPacker {
public:
    RowPacker(PixelKind kind, int depth, uint32_t width) : kind_(kind), depth_(depth), width_(width) {
        if (kind_ == PixelKind::Mono1) packed_.resize((width + 7) / 8);
        if (kind_ == PixelKind::Palette8 && depth_ < 8) packed_.resize((static_cast<size_t>(width) * depth + 7) / 8);
    }
    size_t rowBytes() const {
        return packed_.empty() ? static_cast<size_t>(width_) * (kind_ == PixelKind::Rgb24 ? 3 : 1) : packed_.size();
    }

    const uint8_t* pack(const uint8_t* row) {
        if (kind_ == PixelKind::Mono1) {
            for (size_t i = 0; i < packed_.size(); ++i) packed_[i] = static_cast<uint8_t>(~row[i]);
            return packed_.data();
        }
        if (packed_.empty()) return row;
        std::fill(packed_.begin(), packed_.end(), 0);
        const unsigned mask = (1u << depth_) - 1, perByte = 8 / depth_;
        for (uint32_t x = 0; x < width_; ++x) {
            const unsigned shift = 8 - depth_ * (x % perByte + 1);
            packed_[x / perByte] |= static_cast<uint8_t>((row[x] & mask) << shift);
        }
        return packed_.data();
    }

private:
    PixelKind kind_;
    int depth_;
    uint32_t width_;
    std::vector<uint8_t> packed_;
};

class PngWriter final : public BufferedWriter {
public:
    PngWriter(int fd, const WriteOptions& options) : BufferedWriter(Format::Png, fd, options) {}

private:
    bool writePage(ScanFileReader& page, std::string& why) override {
        PngState state{&out_, {}};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        bool ok = png && info && writeImage(png, info, state, page, why);
        if (!png || !info) why = "no memory for the PNG encoder";
        if (!ok && why.empty()) why = out_.failed() ? out_.error() : state.message;
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        return ok;
    }

    bool writeImage(png_structp png, png_infop info, PngState& state, ScanFileReader& page, std::string& why) {
        const PageInfo& p = page.info();
        std::vector<png_color> palette;
        for (const Rgb& c : p.palette) palette.push_back(png_color{c.r, c.g, c.b});
        std::vector<png_text> texts;
        // The chunks point into these strings until png_write_info.
        const std::string title = options().title, software = "kdscan",
                          created =
                              options().created ? timeText(options().created, "%a, %d %b %Y %H:%M:%S +0000", true) : "";
        auto addText = [&texts](const char* key, const std::string& value) {
            if (value.empty()) return;
            png_text text{};
            text.compression = PNG_TEXT_COMPRESSION_NONE;
            text.key = const_cast<char*>(key);
            text.text = const_cast<char*>(value.c_str());
            texts.push_back(text);
        };
        addText("Title", title);
        addText("Creation Time", created);
        addText("Software", software);

        int depth = 8;
        const bool started = guarded(png, [&] {
            png_set_write_fn(png, &state, onWrite, onFlush);
            int colour = PNG_COLOR_TYPE_RGB;
            if (p.kind == PixelKind::Mono1) depth = 1, colour = PNG_COLOR_TYPE_GRAY;
            if (p.kind == PixelKind::Grey8) colour = PNG_COLOR_TYPE_GRAY;
            if (p.kind == PixelKind::Palette8) depth = paletteDepth(palette.size()), colour = PNG_COLOR_TYPE_PALETTE;
            png_set_IHDR(png, info, p.width, p.height, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            if (p.kind == PixelKind::Palette8)
                png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
            if (p.xDpi && p.yDpi)
                png_set_pHYs(png, info, pixelsPerMetre(p.xDpi), pixelsPerMetre(p.yDpi), PNG_RESOLUTION_METER);
            png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
            png_write_info(png, info);
        });
        return started && writeImageData(page, depth, why) && writeChunk(out_, "IEND", nullptr, 0, why);
    }

    bool writeImageData(ScanFileReader& page, int depth, std::string& why) {
        const PageInfo& p = page.info();
        RowPacker packer(p.kind, depth, p.width);
        const bool filtered = p.kind == PixelKind::Grey8 || p.kind == PixelKind::Rgb24;
        PngRowFilter filter(packer.rowBytes(), p.kind == PixelKind::Rgb24 ? 3 : 1, p.width, p.height, filtered);
        IdatChunks chunks(out_);
        ParallelDeflate::Settings settings;
        settings.level = CompressionLevel;
        // Filtered rows are small differences that repeat seldom: they
        // compress better with fewer, longer matches, as libpng has it.
        settings.strategy = filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY;
        ParallelDeflate deflater(settings, [&chunks](const uint8_t* data, size_t count, std::string& cause) {
            return chunks.add(data, count, cause);
        });
        const bool rows = streamRows(
            page,
            [&](const uint8_t* row, std::string& cause) {
                return deflater.write(filter.filter(packer.pack(row)), filter.filteredBytes(), cause);
            },
            why);
        return rows && deflater.finish(why) && chunks.flush(why);
    }
};

}   // namespace

std::unique_ptr<DocumentWriter> makePngWriter(int fd, const WriteOptions& options) {
    return std::make_unique<PngWriter>(fd, options);
}

}   // namespace host::output
