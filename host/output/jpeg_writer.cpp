/*
 * JPEG files: one grey or colour page through the JPEG encoder at the
 * chosen quality.  Monochrome and palette pages are refused before this
 * writer sees them (formatRefusal): JPEG would smear their few exact
 * colours.
 */
#include "jpeg_encoder.h"
#include "writer_base.h"

namespace host::output {

namespace {

class JpegWriter final : public BufferedWriter {
public:
    JpegWriter(int fd, const WriteOptions& options) : BufferedWriter(Format::Jpeg, fd, options) {}

private:
    bool writePage(ScanFileReader& page, std::string& why) override {
        JpegEncoder encoder([this](const uint8_t* data, size_t count) { return out_.write(data, count); });
        const bool ok =
            encoder.start(page.info(), options().jpegQuality, why) &&
            streamRows(
                page, [&encoder](const uint8_t* row, std::string& rowWhy) { return encoder.addRow(row, rowWhy); },
                why) &&
            encoder.finish(why);
        if (!ok && why.empty()) why = out_.error();
        return ok;
    }
};

}   // namespace

std::unique_ptr<DocumentWriter> makeJpegWriter(int fd, const WriteOptions& options) {
    return std::make_unique<JpegWriter>(fd, options);
}

}   // namespace host::output
