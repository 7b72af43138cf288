/*
 * PDF through cairo's PDF surface: one page per scanned page, at its
 * physical size (pixels x 72 / dpi points), with the document's title and
 * creation date.  cairo writes each page out when it is shown, so a
 * document of many pages holds one page at a time.
 *
 * How a page's image gets into the file:
 *   - monochrome: Group 4 fax data, made row by row and handed to cairo as
 *     the image's CCITT data, embedded as it is (lossless);
 *   - grey and full colour with pdfJpeg: a JPEG made row by row and
 *     embedded as it is;
 *   - grey and full colour without pdfJpeg, and the palette types: cairo
 *     compresses the pixels with Flate itself, and for that it needs the
 *     whole page as an image surface (4 bytes a pixel).  Palette pages go
 *     this way because JPEG would smear their few exact colours.
 * In the first two cases the encoded page sits in memory until cairo has
 * written it, and the surface cairo is given is a single pixel carrying the
 * encoded data: cairo takes the image's size from the data, and the
 * drawing scales the pixel to the page.
 *
 * With text languages, each page also gets an invisible text layer
 * (pdf_text.h) of the words Tesseract reads on a grey copy of it, kept as
 * its rows go by.  Reading a page takes the better part of a second, so it
 * is done on the document's own thread (background_pages.h) beside the
 * scan of the next page, and that thread draws the pages into the document,
 * in order; the caller's thread makes each page's image and touches the
 * document's surface again only once that thread is done.
 */
#include <cairo.h>

#include <atomic>
#include <cairo-pdf.h>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "background_pages.h"
#include "ccitt_encoder.h"
#include "failure.h"
#include "jpeg_encoder.h"
#include "pdf_text.h"
#include "text_layer.h"
#include "writer_base.h"

namespace host::output {

namespace {

constexpr double PointsPerInch = 72.0;

// Encoded image bytes whose ownership passes to cairo with the mime data.
struct EncodedImage {
    std::vector<uint8_t> bytes;
};

void freeEncoded(void* data) { delete static_cast<EncodedImage*>(data); }

bool attach(cairo_surface_t* surface, const char* mimeType, std::vector<uint8_t>&& bytes, std::string& why) {
    auto* image = new EncodedImage{std::move(bytes)};
    const cairo_status_t status =
        cairo_surface_set_mime_data(surface, mimeType, image->bytes.data(), image->bytes.size(), freeEncoded, image);
    if (status != CAIRO_STATUS_SUCCESS) {
        delete image;
        return host::fail(why, cairo_status_to_string(status));
    }
    return true;
}

// A surface released on every path.
struct SurfaceHolder {
    cairo_surface_t* surface = nullptr;
    SurfaceHolder() = default;
    SurfaceHolder(const SurfaceHolder&) = delete;
    SurfaceHolder& operator=(const SurfaceHolder&) = delete;
    ~SurfaceHolder() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// A page ready to be drawn: its image, its size, and its grey copy when its
// text is to be read.
struct PreparedPage {
    uint32_t number = 0;   // in the document, from 1
    SurfaceHolder source;
    double widthPoints = 0, heightPoints = 0;
    double pointsPerPixelX = 1, pointsPerPixelY = 1;
    GreyPage grey;
};

class PdfWriter final : public BufferedWriter {
public:
    PdfWriter(int fd, const WriteOptions& options) : BufferedWriter(Format::Pdf, fd, options) {}
    ~PdfWriter() override {
        // The page being read stops at once, and the document's thread ends
        // before cairo's document goes.
        stopReading_ = true;
        background_.reset();
        // cairo ends an unfinished document when it is destroyed; a finished
        // one has nothing left to write.
        out_.discard();
        if (pdf_) cairo_surface_destroy(pdf_);
        if (invisibleFont_) cairo_font_face_destroy(invisibleFont_);
    }

    bool start(std::string& error) {
        if (!options().textLanguages.empty()) {
            recogniser_ = openTextRecogniser(options().textLanguages, error);
            if (!recogniser_) return false;
            invisibleFont_ = createInvisibleFont();
            background_ = std::make_unique<BackgroundPages>(0);
        }
        // The first page's size is set when it comes.
        pdf_ = cairo_pdf_surface_create_for_stream(onWrite, this, PointsPerInch, PointsPerInch);
        if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS)
            return host::fail(
                error, std::string("cannot write the PDF: ") + cairo_status_to_string(cairo_surface_status(pdf_)));
        if (!options().title.empty())
            cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, options().title.c_str());
        if (options().created)
            cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATE_DATE,
                                           timeText(options().created, "%Y-%m-%dT%H:%M:%SZ", true).c_str());
        cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATOR, "kdscan");
        return true;
    }

private:
    static cairo_status_t onWrite(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfWriter*>(closure);
        return self->out_.write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    // The page's rows to sink, and to the grey copy of a page to be read.
    bool rows(ScanFileReader& page, const RowSink& sink, GreyPage* grey, std::string& why) {
        if (!grey) return streamRows(page, sink, why);
        const PageInfo& p = page.info();
        grey->width = p.width;
        grey->height = p.height;
        grey->xDpi = p.xDpi;
        grey->yDpi = p.yDpi;
        grey->pixels.reserve(static_cast<size_t>(p.width) * p.height);
        return streamRows(
            page,
            [&](const uint8_t* row, std::string& w) {
                appendGreyRow(p, row, grey->pixels);
                return sink(row, w);
            },
            why);
    }

    // cairo's own failure, or the write's cause when that was it.
    std::string cairoCause(cairo_status_t status) const {
        return out_.failed() ? out_.error() : cairo_status_to_string(status);
    }

    bool encodedSource(ScanFileReader& page, SurfaceHolder& source, GreyPage* grey, std::string& why) {
        const PageInfo& p = page.info();
        std::vector<uint8_t> bytes;
        const char* mimeType = nullptr;
        std::string params;
        if (p.kind == PixelKind::Mono1) {
            CcittEncoder encoder;
            if (!encoder.start(p.width, p.height, why) ||
                !rows(
                    page, [&encoder](const uint8_t* row, std::string& w) { return encoder.addRow(row, w); }, grey,
                    why) ||
                !encoder.finish(bytes, why))
                return false;
            mimeType = CAIRO_MIME_TYPE_CCITT_FAX;
            params = "Columns=" + std::to_string(p.width) + " Rows=" + std::to_string(p.height) + " K=-1";
        } else {
            JpegEncoder encoder([&bytes](const uint8_t* data, size_t count) {
                bytes.insert(bytes.end(), data, data + count);
                return true;
            });
            if (!encoder.start(p, options().jpegQuality, why) ||
                !rows(
                    page, [&encoder](const uint8_t* row, std::string& w) { return encoder.addRow(row, w); }, grey,
                    why) ||
                !encoder.finish(why))
                return false;
            mimeType = CAIRO_MIME_TYPE_JPEG;
        }
        source.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        if (!attach(source.surface, mimeType, std::move(bytes), why)) return false;
        if (!params.empty()) {
            std::vector<uint8_t> text(params.begin(), params.end());
            if (!attach(source.surface, CAIRO_MIME_TYPE_CCITT_FAX_PARAMS, std::move(text), why)) return false;
        }
        return true;
    }

    // The whole page as a 32-bit surface for cairo's own Flate.
    bool pixelSource(ScanFileReader& page, SurfaceHolder& source, GreyPage* grey, std::string& why) {
        const PageInfo& p = page.info();
        source.surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(p.width), static_cast<int>(p.height));
        if (cairo_surface_status(source.surface) != CAIRO_STATUS_SUCCESS)
            return host::fail(why, cairo_status_to_string(cairo_surface_status(source.surface)));
        cairo_surface_flush(source.surface);
        uint8_t* pixels = cairo_image_surface_get_data(source.surface);
        const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(source.surface));
        uint32_t y = 0;
        const bool ok = rows(
            page,
            [&](const uint8_t* row, std::string&) {
                auto* out = reinterpret_cast<uint32_t*>(pixels + stride * y++);
                for (uint32_t x = 0; x < p.width; ++x) {
                    Rgb c{};
                    switch (p.kind) {
                    case PixelKind::Mono1:
                        c = (row[x / 8] & (0x80 >> (x % 8))) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
                        break;
                    case PixelKind::Grey8: c = Rgb{row[x], row[x], row[x]}; break;
                    case PixelKind::Palette8: c = p.palette[row[x]]; break;
                    case PixelKind::Rgb24: c = Rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]}; break;
                    }
                    out[x] = 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
                }
                return true;
            },
            grey, why);
        cairo_surface_mark_dirty(source.surface);
        return ok;
    }

    bool writePage(ScanFileReader& page, std::string& why) override {
        const PageInfo& p = page.info();
        // Without a resolution a pixel is a point.
        const double xDpi = p.xDpi ? p.xDpi : PointsPerInch, yDpi = p.yDpi ? p.yDpi : PointsPerInch;
        auto prepared = std::make_shared<PreparedPage>();
        prepared->number = pagesWritten() + 1;
        prepared->pointsPerPixelX = PointsPerInch / xDpi;
        prepared->pointsPerPixelY = PointsPerInch / yDpi;
        prepared->widthPoints = p.width * prepared->pointsPerPixelX;
        prepared->heightPoints = p.height * prepared->pointsPerPixelY;
        const bool encoded = p.kind == PixelKind::Mono1 ||
                             (options().pdfJpeg && (p.kind == PixelKind::Grey8 || p.kind == PixelKind::Rgb24));
        GreyPage* grey = recogniser_ ? &prepared->grey : nullptr;
        if (!(encoded ? encodedSource(page, prepared->source, grey, why)
                      : pixelSource(page, prepared->source, grey, why)))
            return false;
        if (!recogniser_) return drawPage(*prepared, {}, why);
        return background_->post([this, prepared](std::string& w) { return readAndDrawPage(*prepared, w); },
                                 [this] { showReading(); }, why);
    }

    // On the document's thread: the page's text read, then the page drawn.
    bool readAndDrawPage(PreparedPage& page, std::string& why) {
        reading_ = page.number;
        readingPercent_ = 0;
        std::vector<TextWord> words;
        const auto report = [this](unsigned percent) {
            readingPercent_ = percent;
            return !stopReading_;
        };
        if (!recogniser_->recognise(page.grey, report, words, why))
            return host::fail(why, "cannot read the text of page " + std::to_string(page.number) + ": " + why);
        page.grey = GreyPage();
        return drawPage(page, words, why);
    }

    // While the caller waits for the reading: how far it is.
    void showReading() const {
        if (options().onReading && reading_ != 0) options().onReading(reading_, readingPercent_);
    }

    bool drawPage(PreparedPage& page, const std::vector<TextWord>& words, std::string& why) {
        cairo_pdf_surface_set_size(pdf_, page.widthPoints, page.heightPoints);
        cairo_t* cr = cairo_create(pdf_);
        cairo_save(cr);
        const double sourceWidth = cairo_image_surface_get_width(page.source.surface);
        const double sourceHeight = cairo_image_surface_get_height(page.source.surface);
        cairo_scale(cr, page.widthPoints / sourceWidth, page.heightPoints / sourceHeight);
        cairo_set_source_surface(cr, page.source.surface, 0, 0);
        // A scan's pixels as they are: no smoothing when a viewer enlarges them.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        drawInvisibleWords(cr, invisibleFont_, words, page.pointsPerPixelX, page.pointsPerPixelY);
        cairo_show_page(cr);
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        const cairo_status_t surfaceStatus = cairo_surface_status(pdf_);
        if (status != CAIRO_STATUS_SUCCESS) return host::fail(why, cairoCause(status));
        if (surfaceStatus != CAIRO_STATUS_SUCCESS) return host::fail(why, cairoCause(surfaceStatus));
        return true;
    }

    bool writeEnd(std::string& why) override {
        if (pagesWritten() == 0) return host::fail(why, "the document has no page");
        if (background_ && !background_->drain([this] { showReading(); }, why)) return false;
        cairo_surface_finish(pdf_);
        const cairo_status_t status = cairo_surface_status(pdf_);
        if (status != CAIRO_STATUS_SUCCESS) return host::fail(why, cairoCause(status));
        return BufferedWriter::writeEnd(why);
    }

    cairo_surface_t* pdf_ = nullptr;
    std::unique_ptr<TextRecogniser> recogniser_;   // with text languages only
    cairo_font_face_t* invisibleFont_ = nullptr;
    std::unique_ptr<BackgroundPages> background_;
    std::atomic<uint32_t> reading_{0};   // the page being read, from 1
    std::atomic<unsigned> readingPercent_{0};
    std::atomic<bool> stopReading_{false};
};

}   // namespace

std::unique_ptr<DocumentWriter> makePdfWriter(int fd, const WriteOptions& options, std::string& error) {
    auto writer = std::make_unique<PdfWriter>(fd, options);
    if (!writer->start(error)) return nullptr;
    return writer;
}

}   // namespace host::output
