/*
 * JPEG through libjpeg(-turbo): grey pages as one-component JPEG, full
 * colour as YCbCr, at the chosen quality, the resolution in the JFIF
 * density fields.  Monochrome and palette pages are refused before this
 * writer sees them (formatRefusal): JPEG would smear their few exact
 * colours.  Rows go to the compressor one at a time; it keeps about 16 rows
 * for its blocks and chroma subsampling, and its output goes out through a
 * 64 KB buffer.
 *
 * libjpeg reports errors by longjmp; every call into it is made inside
 * guarded(), whose frame holds the jump buffer.
 */
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "writer_base.h"

namespace host::output {

namespace {

constexpr size_t OutputBufferBytes = 64 * 1024;

struct JpegError {
    jpeg_error_mgr manager;   // first: libjpeg sees this struct as its error manager
    std::jmp_buf jump;
    std::string message;
};

struct JpegDestination {
    jpeg_destination_mgr manager;   // first, as above
    FdOutput* out;
    std::vector<JOCTET> buffer;
};

void onError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    if (error->message.empty()) error->message = text;
    std::longjmp(error->jump, 1);
}

void onMessage(j_common_ptr) {}

void initDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    dest->manager.next_output_byte = dest->buffer.data();
    dest->manager.free_in_buffer = dest->buffer.size();
}

boolean emptyBuffer(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    if (!dest->out->write(dest->buffer.data(), dest->buffer.size())) ERREXIT(info, JERR_FILE_WRITE);
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    const size_t used = dest->buffer.size() - dest->manager.free_in_buffer;
    if (!dest->out->write(dest->buffer.data(), used)) ERREXIT(info, JERR_FILE_WRITE);
}

template <typename Call>
bool guarded(JpegError& error, const Call& call) {
    if (setjmp(error.jump)) return false;
    call();
    return true;
}

uint16_t density(uint32_t dpi) { return static_cast<uint16_t>(dpi > 0xFFFF ? 0xFFFF : dpi); }

class JpegWriter final : public BufferedWriter {
public:
    JpegWriter(int fd, const WriteOptions& options) : BufferedWriter(Format::Jpeg, fd, options) {}

private:
    bool writePage(ScanFileReader& page, std::string& why) override {
        const PageInfo& p = page.info();
        if (p.kind != PixelKind::Grey8 && p.kind != PixelKind::Rgb24) return why = "JPEG holds grey and colour pages only", false;
        jpeg_compress_struct info{};
        JpegError error{};
        JpegDestination dest{};
        dest.out = &out_;
        dest.buffer.resize(OutputBufferBytes);
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = onError;
        error.manager.output_message = onMessage;
        bool ok = guarded(error, [&] { jpeg_create_compress(&info); });
        ok = ok && guarded(error, [&] {
            dest.manager.init_destination = initDestination;
            dest.manager.empty_output_buffer = emptyBuffer;
            dest.manager.term_destination = termDestination;
            info.dest = &dest.manager;
            info.image_width = p.width;
            info.image_height = p.height;
            info.input_components = p.kind == PixelKind::Grey8 ? 1 : 3;
            info.in_color_space = p.kind == PixelKind::Grey8 ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, options().jpegQuality, TRUE);
            if (p.xDpi && p.yDpi) {
                info.density_unit = 1;   // dots per inch
                info.X_density = density(p.xDpi);
                info.Y_density = density(p.yDpi);
            }
            jpeg_start_compress(&info, TRUE);
        });
        ok = ok && streamRows(page, [&](const uint8_t* row, std::string&) {
            JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};   // libjpeg only reads the row
            return guarded(error, [&] { jpeg_write_scanlines(&info, rows, 1); });
        }, why);
        ok = ok && guarded(error, [&] { jpeg_finish_compress(&info); });
        jpeg_destroy_compress(&info);
        if (!ok && why.empty()) why = out_.failed() ? out_.error() : error.message;
        return ok;
    }
};

}  // namespace

std::unique_ptr<DocumentWriter> makeJpegWriter(int fd, const WriteOptions& options) {
    return std::make_unique<JpegWriter>(fd, options);
}

}  // namespace host::output
