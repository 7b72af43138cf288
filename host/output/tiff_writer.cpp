/*
 * TIFF through libtiff, one directory per page: CCITT Group 4 for
 * monochrome (white is zero, as fax data has it), Deflate with the
 * horizontal predictor for grey and colour, Deflate over a colour map for
 * the palette types; the resolution in inches, the document name, date and
 * software tags.  Rows go to libtiff one at a time; it keeps one strip
 * (about a megabyte of rows) before it compresses and writes it.
 *
 * libtiff reaches the descriptor through our own procedures, so a failed
 * write keeps its cause and the descriptor stays the caller's.  It reads
 * back what it wrote when it links a page's directory to the one before,
 * so a write-only descriptor is opened again for reading and writing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "failure.h"
#include "writer_base.h"

namespace host::output {

namespace {

// Deflate's effort: level 7 of libtiff's Deflate (libdeflate's scale) makes
// the files of ImageMagick's Deflate, with 128-row strips, within a few
// tenths of a per cent; level 8 gains 7 to 20 % more and takes twice the time.
constexpr int DeflateLevel = 7;
// Each strip is compressed on its own: libtiff's default of 8 KB (one row of
// an A4 colour page) doubles the file, and 64 KB strips (8 rows of colour at
// 300 dpi) still cost 12 %; strips of about a megabyte, as ImageMagick's,
// lose nothing worth having, and libtiff holds one strip at a time.
constexpr size_t StripBytes = 1024 * 1024;

struct TiffIo {
    int fd;
    bool discard;               // a document given up: nothing more reaches the file
    std::string ioError;        // the cause of the first failed read, write or seek
    std::string libraryError;   // libtiff's words for its first failure
};

tsize_t readProc(thandle_t handle, tdata_t data, tsize_t size) {
    auto* io = static_cast<TiffIo*>(handle);
    for (;;) {
        const ssize_t n = ::read(io->fd, data, static_cast<size_t>(size));
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (io->ioError.empty()) io->ioError = std::strerror(errno);
        return -1;
    }
}

tsize_t writeProc(thandle_t handle, tdata_t data, tsize_t size) {
    auto* io = static_cast<TiffIo*>(handle);
    if (io->discard) return -1;
    std::string why;
    if (writeAllTo(io->fd, static_cast<const uint8_t*>(data), static_cast<size_t>(size), why)) return size;
    if (io->ioError.empty()) io->ioError = why;
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* io = static_cast<TiffIo*>(handle);
    const off_t at = lseek(io->fd, static_cast<off_t>(offset), whence);
    if (at < 0 && io->ioError.empty()) io->ioError = std::strerror(errno);
    return static_cast<toff_t>(at);
}

int closeProc(thandle_t) { return 0; }

toff_t sizeProc(thandle_t handle) {
    struct stat st {};
    return fstat(static_cast<TiffIo*>(handle)->fd, &st) == 0 ? static_cast<toff_t>(st.st_size) : 0;
}

int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* io = static_cast<TiffIo*>(user);
    if (io->libraryError.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        io->libraryError = text;
    }
    return 1;   // handled: nothing on standard error
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class TiffWriter final : public WriterBase {
public:
    TiffWriter(int fd, const WriteOptions& options) : WriterBase(Format::Tiff, options), io_{fd, false, {}, {}} {}
    ~TiffWriter() override {
        // An open TIFF here is one given up: libtiff would write its
        // directory when closed.
        io_.discard = true;
        if (tiff_) TIFFClose(tiff_);
        if (ownFd_ >= 0) ::close(ownFd_);
    }

    bool start(std::string& error) {
        const int flags = fcntl(io_.fd, F_GETFL);
        if (flags < 0) return host::fail(error, std::string("cannot write the TIFF: ") + std::strerror(errno));
        if ((flags & O_ACCMODE) == O_WRONLY) {
            const std::string self = "/proc/self/fd/" + std::to_string(io_.fd);
            ownFd_ = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
            if (ownFd_ < 0)
                return host::fail(error,
                                  std::string("cannot read back the TIFF being written: ") + std::strerror(errno));
            io_.fd = ownFd_;
        }
        TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(openOptions, onError, &io_);
        TIFFOpenOptionsSetWarningHandlerExtR(openOptions, onWarning, &io_);
        tiff_ = TIFFClientOpenExt("output", "w", &io_, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                  unmapProc, openOptions);
        TIFFOpenOptionsFree(openOptions);
        if (!tiff_) error = "cannot write the TIFF: " + cause();
        return tiff_ != nullptr;
    }

private:
    std::string cause() const {
        if (!io_.ioError.empty()) return io_.ioError;
        return io_.libraryError.empty() ? "libtiff failed without a reason" : io_.libraryError;
    }

    void setTags(const PageInfo& p) {
        TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff_, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pagesWritten()), static_cast<uint16_t>(0));
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, p.kind == PixelKind::Rgb24 ? 3 : 1);
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, p.kind == PixelKind::Mono1 ? 1 : 8);
        switch (p.kind) {
        case PixelKind::Mono1:
            TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            break;
        case PixelKind::Grey8:
        case PixelKind::Rgb24:
            TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC,
                         p.kind == PixelKind::Grey8 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(tiff_, TIFFTAG_ZIPQUALITY, DeflateLevel);
            TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case PixelKind::Palette8: {
            TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(tiff_, TIFFTAG_ZIPQUALITY, DeflateLevel);
            // A colour map has 2^bits entries of 16-bit components.
            std::vector<uint16_t> red(256), green(256), blue(256);
            for (size_t i = 0; i < p.palette.size() && i < 256; ++i) {
                red[i] = static_cast<uint16_t>(p.palette[i].r * 257);
                green[i] = static_cast<uint16_t>(p.palette[i].g * 257);
                blue[i] = static_cast<uint16_t>(p.palette[i].b * 257);
            }
            TIFFSetField(tiff_, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            break;
        }
        }
        if (p.xDpi && p.yDpi) {
            TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, static_cast<float>(p.xDpi));
            TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, static_cast<float>(p.yDpi));
        }
        if (!options().title.empty()) TIFFSetField(tiff_, TIFFTAG_DOCUMENTNAME, options().title.c_str());
        if (options().created)
            TIFFSetField(tiff_, TIFFTAG_DATETIME, timeText(options().created, "%Y:%m:%d %H:%M:%S", false).c_str());
        TIFFSetField(tiff_, TIFFTAG_SOFTWARE, "kdscan");
        const size_t rowsPerStrip = std::max<size_t>(1, StripBytes / rowBytesOf(p));
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(std::min<size_t>(rowsPerStrip, p.height)));
    }

    bool writePage(ScanFileReader& page, std::string& why) override {
        const PageInfo& p = page.info();
        setTags(p);
        // libtiff's predictor works in place on the row it is given.
        std::vector<uint8_t> scratch(rowBytesOf(p));
        uint32_t y = 0;
        const bool rows = streamRows(
            page,
            [&](const uint8_t* row, std::string& rowWhy) {
                std::memcpy(scratch.data(), row, scratch.size());
                if (TIFFWriteScanline(tiff_, scratch.data(), y++, 0) == 1) return true;
                return host::fail(rowWhy, cause());
            },
            why);
        if (!rows) return false;
        if (!TIFFWriteDirectory(tiff_) || !io_.ioError.empty()) return host::fail(why, cause());
        return true;
    }

    bool writeEnd(std::string& why) override {
        if (pagesWritten() == 0) return host::fail(why, "the document has no page");
        TIFFClose(tiff_);
        tiff_ = nullptr;
        if (!io_.ioError.empty()) return host::fail(why, io_.ioError);
        return true;
    }

    TiffIo io_;
    int ownFd_ = -1;   // the descriptor opened again for reading, when it is ours
    TIFF* tiff_ = nullptr;
};

}   // namespace

std::unique_ptr<DocumentWriter> makeTiffWriter(int fd, const WriteOptions& options, std::string& error) {
    auto writer = std::make_unique<TiffWriter>(fd, options);
    if (!writer->start(error)) return nullptr;
    return writer;
}

}   // namespace host::output
