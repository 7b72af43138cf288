/*
 * Group 4 through libtiff's fax encoder: a TIFF of one strip is written to
 * memory and the strip's bytes are the fax data.  libtiff encodes each row
 * as it comes and appends it to the strip, so memory holds the encoded
 * page (tens of kilobytes for a text page) and one row.
 */
#include "ccitt_encoder.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "failure.h"

namespace host::output {

namespace {

// A growable byte vector acts as the file libtiff writes, reached through callbacks that get the
// MemoryFile as their handle. start opens a TIFF on it, addRow passes rows on from the top down,
// and finish flushes and copies out the single strip, leaving the TIFF header behind. The calls
// must come in that order, and the TIFF stays open until the destructor. The first libtiff error
// is kept beside the bytes and becomes the reason of a failed call.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint64_t at = 0;
    std::string error;
};

tsize_t memoryRead(thandle_t handle, tdata_t data, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->at >= file->bytes.size()) return 0;
    // Reads stop at the end of the data: with 10 bytes held and the position at 8, a request for 4
    // returns 2.
    const size_t count = std::min<uint64_t>(static_cast<uint64_t>(size), file->bytes.size() - file->at);
    std::memcpy(data, file->bytes.data() + file->at, count);
    file->at += count;
    return static_cast<tsize_t>(count);
}

tsize_t memoryWrite(thandle_t handle, tdata_t data, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    const size_t count = static_cast<size_t>(size);
    // Only a write past the end grows the vector; one inside it overwrites, so libtiff can go back
    // and patch earlier bytes.
    if (file->at + count > file->bytes.size()) file->bytes.resize(file->at + count);
    std::memcpy(file->bytes.data() + file->at, data, count);
    file->at += count;
    return size;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes.size() : 0;
    // toff_t is unsigned, so a step back arrives wrapped and the addition wraps it round again: -4
    // from position 10 gives 6.
    file->at = base + offset;
    return file->at;
}

int memoryClose(thandle_t) { return 0; }
toff_t memorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// Zero tells libtiff that the file cannot be mapped, so it uses the read callback instead.
int memoryMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memoryUnmap(thandle_t, tdata_t, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* file = static_cast<MemoryFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = text;
    }
    // A nonzero result keeps libtiff from also calling its global handler, which could print the
    // message.
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}   // namespace

struct CcittEncoder::State {
    MemoryFile file;
    TIFF* tiff = nullptr;
    uint32_t row = 0;
    std::vector<uint8_t> scratch;

    std::string cause() const { return file.error.empty() ? "the fax encoder failed" : file.error; }
};

CcittEncoder::CcittEncoder() : state_(std::make_unique<State>()) {}

CcittEncoder::~CcittEncoder() {
    // Closing can still write through the callbacks, so it must happen while state_ and its
    // MemoryFile exist.
    if (state_->tiff) TIFFClose(state_->tiff);
}

bool CcittEncoder::start(uint32_t width, uint32_t height, std::string& why) {
    State& s = *state_;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &s.file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &s.file);
    s.tiff = TIFFClientOpenExt("fax", "w", &s.file, memoryRead, memoryWrite, memorySeek, memoryClose, memorySize,
                               memoryMap, memoryUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!s.tiff) return host::fail(why, s.cause());
    TIFFSetField(s.tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(s.tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(s.tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(s.tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    // Zero is white here, which matches Mono1 rows, so no bits need inverting.
    TIFFSetField(s.tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(s.tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(s.tiff, TIFFTAG_ROWSPERSTRIP, height);   // one strip: one stream of fax data
    // Whole bytes a row, rounded up: 2481 pixels take 311 bytes.
    s.scratch.resize((static_cast<size_t>(width) + 7) / 8);
    return true;
}

bool CcittEncoder::addRow(const uint8_t* row, std::string& why) {
    State& s = *state_;
    // libtiff takes a non-const buffer and may change it, so it gets a copy; the caller's row must
    // hold at least scratch.size() bytes.
    std::memcpy(s.scratch.data(), row, s.scratch.size());
    if (TIFFWriteScanline(s.tiff, s.scratch.data(), s.row++, 0) != 1) return host::fail(why, s.cause());
    return true;
}

bool CcittEncoder::finish(std::vector<uint8_t>& data, std::string& why) {
    State& s = *state_;
    // Ends the fax data and pushes out what libtiff still buffers; without it the strip would lack
    // its tail.
    if (!TIFFFlushData(s.tiff)) return host::fail(why, s.cause());
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    // Both pointers lead into arrays libtiff owns: they are not freed here and are used while the
    // TIFF is open.
    if (!TIFFGetField(s.tiff, TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(s.tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) || offsets[0] + counts[0] > s.file.bytes.size())
        return host::fail(why, "the fax encoder left no strip");
    data.assign(s.file.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0]),
                s.file.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[0] + counts[0]));
    return true;
}

}   // namespace host::output
