/*
 * Format names and extensions as a user types them, and which image types
 * each format refuses.
 */
#include "format.h"

#include <gtest/gtest.h>

namespace {

using host::output::Format;

TEST(FormatNames, NamesAndExtensionsGiveTheirFormat) {
    struct Case {
        const char* text;
        // The two are kept apart because "scan" is a name only: a file called page.scan is not
        // recognised.
        bool isName, isExtension;
        Format format;
    };
    const Case cases[] = {
        {"scan", true, false, Format::Scan}, {"bmp", true, true, Format::Bmp},   {"pnm", true, true, Format::Pnm},
        {"pbm", true, true, Format::Pnm},    {"PGM", true, true, Format::Pnm},   {"ppm", true, true, Format::Pnm},
        {"png", true, true, Format::Png},    {"tiff", true, true, Format::Tiff}, {"TIF", true, true, Format::Tiff},
        {"jpeg", true, true, Format::Jpeg},  {"jpg", true, true, Format::Jpeg},  {"pdf", true, true, Format::Pdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Preset to a format other than the expected one, except in the scan row, so a call that
        // returns true without setting it is caught.
        Format format = Format::Scan;
        EXPECT_EQ(host::output::formatFromName(c.text, format), c.isName);
        if (c.isName) {
            EXPECT_EQ(format, c.format);
        }
        format = Format::Bmp;
        // The directory has a dot of its own, which must not be taken for the start of the
        // extension.
        EXPECT_EQ(host::output::formatFromExtension(std::string("dir.x/page.") + c.text, format), c.isExtension);
        if (c.isExtension) {
            EXPECT_EQ(format, c.format);
        }
    }
    Format format;
    // A dot in a directory name does not count, only the last extension does ("page.pdf.part" is
    // no PDF), and a final dot with nothing after it is no extension.
    for (const char* path : {"page", "page.gif", "dir.pdf/page", ".pdf/x", "page.pdf.part", "page."})
        EXPECT_FALSE(host::output::formatFromExtension(path, format)) << path;
    EXPECT_FALSE(host::output::formatFromName("gif", format));
}

TEST(FormatNames, ExtensionsReadBackAsTheirFormat) {
    // Scan is left out, since no extension leads to it.
    for (Format format : {Format::Bmp, Format::Pnm, Format::Png, Format::Tiff, Format::Jpeg, Format::Pdf}) {
        Format back = Format::Scan;
        EXPECT_TRUE(host::output::formatFromExtension(std::string("out") + host::output::extensionOf(format), back));
        EXPECT_EQ(back, format);
        EXPECT_EQ(host::output::formatHoldsManyPages(format), format == Format::Tiff || format == Format::Pdf);
    }
}

TEST(FormatNames, OnlyJpegRefusesTypesAndOnlyMonochromeAndPalettes) {
    const uint16_t types[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0101, 0x0102, 0x0104, 0x0108};
    for (Format format : {Format::Scan, Format::Bmp, Format::Pnm, Format::Png, Format::Tiff, Format::Jpeg, Format::Pdf})
        for (uint16_t type : types) {
            const bool refused =
                format == Format::Jpeg && (type == 0x0001 || type == 0x0101 || type == 0x0102 || type == 0x0104);
            // An empty refusal means that the format takes the type.
            EXPECT_EQ(host::output::formatRefusal(format, type).empty(), !refused) << int(format) << " " << type;
        }
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with this text. The rest of its wording stays free.
    EXPECT_EQ(host::output::formatRefusal(Format::Jpeg, 0x0001).rfind("JPEG cannot hold a monochrome page; ", 0), 0u);
    EXPECT_EQ(host::output::formatRefusal(Format::Jpeg, 0x0102).rfind("JPEG cannot hold a palette page", 0), 0u);
}

}   // namespace
