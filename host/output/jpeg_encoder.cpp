/*
 * The JPEG compressor over libjpeg(-turbo).  It keeps about 16 rows for its
 * blocks and chroma subsampling; its output goes to the sink through a
 * 64 KB buffer.
 *
 * libjpeg reports errors by longjmp; every call into it is made inside
 * guarded(), whose frame holds the jump buffer, so a jump never crosses a
 * frame of ours that owns anything.
 */
#include "jpeg_encoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "failure.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace host::output {

namespace {

constexpr size_t OutputBufferBytes = 64 * 1024;

struct ErrorManager {
    jpeg_error_mgr manager;   // first: libjpeg sees this struct as its error manager
    std::jmp_buf jump;
    std::string message;
    bool sinkFailed = false;
};

struct Destination {
    jpeg_destination_mgr manager;   // first, as above
    JpegEncoder::Sink sink;
    std::vector<JOCTET> buffer;
};

void onError(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    if (!error->sinkFailed && error->message.empty()) {
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        error->message = text;
    }
    std::longjmp(error->jump, 1);
}

void onMessage(j_common_ptr) {}

void initDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    dest->manager.next_output_byte = dest->buffer.data();
    dest->manager.free_in_buffer = dest->buffer.size();
}

void sinkFailed(j_compress_ptr info) {
    reinterpret_cast<ErrorManager*>(info->err)->sinkFailed = true;
    ERREXIT(info, JERR_FILE_WRITE);
}

boolean emptyBuffer(j_compress_ptr info) {
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    if (!dest->sink(dest->buffer.data(), dest->buffer.size())) sinkFailed(info);
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    const size_t used = dest->buffer.size() - dest->manager.free_in_buffer;
    if (used > 0 && !dest->sink(dest->buffer.data(), used)) sinkFailed(info);
}

uint16_t density(uint32_t dpi) { return static_cast<uint16_t>(dpi > 0xFFFF ? 0xFFFF : dpi); }

}   // namespace

struct JpegEncoder::State {
    jpeg_compress_struct info{};
    ErrorManager error{};
    Destination dest{};
    bool created = false;

    template <typename Call>
    bool guarded(const Call& call, std::string& why) {
        if (setjmp(error.jump)) {
            why = error.message;
            return false;
        }
        call();
        return true;
    }
};

JpegEncoder::JpegEncoder(Sink sink) : state_(std::make_unique<State>()) {
    state_->dest.sink = std::move(sink);
    state_->dest.buffer.resize(OutputBufferBytes);
    state_->info.err = jpeg_std_error(&state_->error.manager);
    state_->error.manager.error_exit = onError;
    state_->error.manager.output_message = onMessage;
}

JpegEncoder::~JpegEncoder() {
    if (state_->created) jpeg_destroy_compress(&state_->info);
}

bool JpegEncoder::start(const PageInfo& page, int quality, std::string& why) {
    State& s = *state_;
    if (page.kind != PixelKind::Grey8 && page.kind != PixelKind::Rgb24)
        return host::fail(why, "JPEG holds grey and colour pages only");
    if (!s.guarded([&s] { jpeg_create_compress(&s.info); }, why)) return false;
    s.created = true;
    return s.guarded(
        [&] {
            s.dest.manager.init_destination = initDestination;
            s.dest.manager.empty_output_buffer = emptyBuffer;
            s.dest.manager.term_destination = termDestination;
            s.info.dest = &s.dest.manager;
            s.info.image_width = page.width;
            s.info.image_height = page.height;
            s.info.input_components = page.kind == PixelKind::Grey8 ? 1 : 3;
            s.info.in_color_space = page.kind == PixelKind::Grey8 ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&s.info);
            jpeg_set_quality(&s.info, quality, TRUE);
            if (page.xDpi && page.yDpi) {
                s.info.density_unit = 1;   // dots per inch
                s.info.X_density = density(page.xDpi);
                s.info.Y_density = density(page.yDpi);
            }
            jpeg_start_compress(&s.info, TRUE);
        },
        why);
}

bool JpegEncoder::addRow(const uint8_t* row, std::string& why) {
    State& s = *state_;
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};   // libjpeg only reads the row
    return s.guarded([&] { jpeg_write_scanlines(&s.info, rows, 1); }, why);
}

bool JpegEncoder::finish(std::string& why) {
    State& s = *state_;
    return s.guarded([&s] { jpeg_finish_compress(&s.info); }, why);
}

}   // namespace host::output
