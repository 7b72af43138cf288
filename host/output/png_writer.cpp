/*
 * PNG through libpng, one row at a time as the reader delivers it: 1-bit
 * grey for monochrome, 8-bit grey for grey, a palette image (at the
 * smallest bit depth that holds the table) for the palette types, 8-bit
 * RGB for full colour; the resolution in pHYs, the title and creation time
 * as text chunks.
 *
 * libpng reports errors by longjmp.  Every libpng call is made inside
 * guarded(), whose frame holds the jump buffer, so a jump never crosses a
 * frame of ours that owns anything.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "writer_base.h"

namespace host::output {

namespace {

// zlib's default effort: on an A4 page at 300 dpi it writes a quarter of
// level 1's bytes in about the same time.
constexpr int CompressionLevel = 6;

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

        const bool started = guarded(png, [&] {
            png_set_write_fn(png, &state, onWrite, onFlush);
            png_set_compression_level(png, CompressionLevel);
            int depth = 8, colour = PNG_COLOR_TYPE_RGB;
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
            // The reader's monochrome is 1 = black, PNG grey is 1 = white;
            // palette indices come one to a byte.
            if (p.kind == PixelKind::Mono1) png_set_invert_mono(png);
            if (p.kind == PixelKind::Palette8 && depth < 8) png_set_packing(png);
        });
        if (!started) return false;
        const bool rows = streamRows(
            page,
            [png](const uint8_t* row, std::string&) {
                return guarded(png, [png, row] { png_write_row(png, const_cast<png_bytep>(row)); });
            },
            why);
        return rows && guarded(png, [png, info] { png_write_end(png, info); });
    }
};

}   // namespace

std::unique_ptr<DocumentWriter> makePngWriter(int fd, const WriteOptions& options) {
    return std::make_unique<PngWriter>(fd, options);
}

}   // namespace host::output
