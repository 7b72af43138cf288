/*
 * PNM: P4 for monochrome, P5 for grey, P6 for colour, palette pages
 * expanded to their colours.  The format carries no resolution.  Rows go
 * out as they come, through a 64 KB buffer.
 */
#include <cstdio>

#include "failure.h"
#include "writer_base.h"

namespace host::output {

namespace {

// Sends a short text header and then the page's rows through the inherited out_. writePage takes
// the geometry from page.info() and gives streamRows a callback that writes one row per call.
// Palette rows pass through a scratch RGB row allocated once per page; other rows go out
// unchanged.
class PnmWriter final : public BufferedWriter {
public:
    PnmWriter(int fd, const WriteOptions& options) : BufferedWriter(Format::Pnm, fd, options) {}

private:
    bool writePage(ScanFileReader& page, std::string& why) override {
        const PageInfo& info = page.info();
        const char* magic = info.kind == PixelKind::Mono1 ? "P4" : info.kind == PixelKind::Grey8 ? "P5" : "P6";
        char header[64];
        // P4 has no maximum-value line, so only grey and colour headers end in 255. The longest
        // header, with two ten-digit sizes, is 29 characters.
        const int length =
            std::snprintf(header, sizeof header, info.kind == PixelKind::Mono1 ? "%s\n%u %u\n" : "%s\n%u %u\n255\n",
                          magic, info.width, info.height);
        if (!out_.write(header, static_cast<size_t>(length))) return host::fail(why, out_.error());
        std::vector<uint8_t> rgb(info.kind == PixelKind::Palette8 ? 3 * static_cast<size_t>(info.width) : 0);
        const size_t rowBytes = rowBytesOf(info);
        return streamRows(
            page,
            [&](const uint8_t* row, std::string& rowWhy) {
                if (info.kind == PixelKind::Palette8) {
                    for (uint32_t x = 0; x < info.width; ++x) {
                        // The index is not checked here: it must lie below the palette's size,
                        // which ScanFileReader::convertRow enforces for rows it produces.
                        const Rgb& c = info.palette[row[x]];
                        rgb[3 * x] = c.r;
                        rgb[3 * x + 1] = c.g;
                        rgb[3 * x + 2] = c.b;
                    }
                    if (!out_.write(rgb.data(), rgb.size())) return host::fail(rowWhy, out_.error());
                    return true;
                }
                if (!out_.write(row, rowBytes)) return host::fail(rowWhy, out_.error());
                return true;
            },
            why);
    }
};

}   // namespace

std::unique_ptr<DocumentWriter> makePnmWriter(int fd, const WriteOptions& options) {
    return std::make_unique<PnmWriter>(fd, options);
}

}   // namespace host::output
