// PNG documents through libpng, a row at a time: every colour type expanded
// to 8-bit RGB, alpha composited on white (the lid), dpi from the pHYs
// chunk when it is in metres.  Interlaced files cannot be read in row order
// and are decoded whole when opened.
//
// libpng reports errors by longjmp.  Every call into it is made from a
// small function whose locals have no destructors, and everything the
// reader owns lives in plain members released by the reader's destructor,
// so a damaged file jumps over nothing that would leak.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "open_reader.h"
#include "simulator/image_rows.h"

namespace simulator {

namespace {

// A whole interlaced picture is held in memory; beyond this it is refused
// rather than tried.
constexpr size_t MaxWholePictureBytes = size_t(512) << 20;

struct PngState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[160] = {};
    // the decoded row before it is cut to RGB, or the whole interlaced picture
    png_bytep buffer = nullptr;
    png_bytepp rows = nullptr;
    size_t rowBytes = 0;
    int channels = 0;
    bool interlaced = false;
    png_uint_32 width = 0, height = 0;
    png_uint_32 resX = 0, resY = 0;
    bool dpiInMetres = false;
};

void onError(png_structp png, png_const_charp message) {
    PngState* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Reads the header and sets the transforms; false on a damaged header.
// The size is checked before libpng is asked to make anything for it.
bool readHeader(PngState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, s.file);
    png_read_info(s.png, s.info);
    s.width = png_get_image_width(s.png, s.info);
    s.height = png_get_image_height(s.png, s.info);
    if (s.width == 0 || s.height == 0 || s.width > MaxPictureSide || s.height > MaxPictureSide) {
        std::snprintf(s.message, sizeof s.message, "unsupported PNG size %ux%u (at most %u on each side)",
                      unsigned(s.width), unsigned(s.height), unsigned(MaxPictureSide));
        return false;
    }
    int unit = 0;
    s.dpiInMetres = png_get_pHYs(s.png, s.info, &s.resX, &s.resY, &unit) && unit == PNG_RESOLUTION_METER;
    s.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_color_16 white = {0, 255, 255, 255, 255};
    png_set_background(s.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    if (s.interlaced) png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    s.rowBytes = png_get_rowbytes(s.png, s.info);
    s.channels = png_get_channels(s.png, s.info);
    return true;
}

bool readRow(PngState& s, png_bytep row) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_row(s.png, row, nullptr);
    return true;
}

bool readWhole(PngState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, s.rows);
    return true;
}

class PngRows : public ImageRows {
public:
    ~PngRows() override {
        png_destroy_read_struct(&s_.png, &s_.info, nullptr);
        std::free(s_.buffer);
        std::free(s_.rows);
        if (s_.file) std::fclose(s_.file);
    }

    bool open(const std::string& path) {
        s_.file = std::fopen(path.c_str(), "rb");
        if (!s_.file) return fail("cannot open " + path);
        s_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s_, onError, onWarning);
        s_.info = s_.png ? png_create_info_struct(s_.png) : nullptr;
        if (!s_.info) return fail("out of memory reading " + path);
        if (!readHeader(s_)) return fail(path + ": " + (s_.message[0] ? s_.message : "damaged PNG file"));
        width_ = s_.width;
        height_ = s_.height;
        compressed_ = true;
        if (s_.dpiInMetres) {
            dpiX_ = std::round(s_.resX * 0.0254);
            dpiY_ = std::round(s_.resY * 0.0254);
        }
        return s_.interlaced ? decodeWhole(path) : allocateRow(path);
    }

protected:
    const uint8_t* decodeRow() override {
        png_bytep row = s_.buffer;
        if (s_.interlaced) {
            row = s_.rows[rowsRead()];
        } else if (!readRow(s_, row)) {
            return fail(std::string("damaged PNG file: ") + s_.message), nullptr;
        }
        if (s_.channels == 3) return row;   // read in place
        uint8_t* rgb = rowBuffer();
        for (uint32_t x = 0; x < width_; ++x) std::memcpy(rgb + 3 * x, row + size_t(x) * unsigned(s_.channels), 3);
        return rgb;
    }

    bool skipRow() override {
        if (s_.interlaced) return true;
        if (readRow(s_, s_.buffer)) return true;
        return fail(std::string("damaged PNG file: ") + s_.message);
    }

private:
    bool allocateRow(const std::string& path) {
        s_.buffer = static_cast<png_bytep>(std::malloc(s_.rowBytes));
        return s_.buffer ? true : fail("out of memory reading " + path);
    }

    bool decodeWhole(const std::string& path) {
        if (s_.rowBytes * s_.height > MaxWholePictureBytes)
            return fail(path + ": interlaced PNG too large to decode whole");
        s_.buffer = static_cast<png_bytep>(std::malloc(s_.rowBytes * s_.height));
        s_.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * s_.height));
        if (!s_.buffer || !s_.rows) return fail("out of memory reading " + path);
        for (png_uint_32 y = 0; y < s_.height; ++y) s_.rows[y] = s_.buffer + size_t(y) * s_.rowBytes;
        if (!readWhole(s_)) return fail(path + ": damaged PNG file: " + s_.message);
        return true;
    }

    PngState s_;
};

}   // namespace

std::unique_ptr<ImageRows> openPngRows(const std::string& path, std::string* error) {
    return openReader<PngRows>(path, error);
}

}   // namespace simulator
