/*
 * The document writers end to end: scan files built by the test, written
 * through openDocumentWriter, and the result opened by readers that share
 * nothing with the writers (Pillow, ImageMagick, poppler, libtiff's tools).
 */
#include "document_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::Format;
using host::output::WriteOptions;

class DocumentWriterTest : public OutputTest {};

const char* extensionFor(Format format) { return host::output::extensionOf(format); }

// What Pillow must see for a page of each type in each format.
struct Expected {
    Format format;
    uint16_t dataType;
    const char* pillow;       // format and mode
    const char* identify;     // ImageMagick's magick and colour space
};

const Expected Table[] = {
    {Format::Pnm, 0x0001, "PPM 1", "PBM Gray"},
    {Format::Pnm, 0x0002, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0004, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0008, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0101, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0102, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0104, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0108, "PPM RGB", "PPM sRGB"},
};

std::string describeLine(const char* pillow, uint32_t width, uint32_t height, const char* dpi) {
    const std::string text = pillow;
    const size_t space = text.find(' ');
    return text.substr(0, space) + " " + std::to_string(width) + "x" + std::to_string(height) + text.substr(space) +
           " dpi=" + dpi + "\n";
}

TEST_F(DocumentWriterTest, EveryTypeReadsBackAsTheScanFile) {
    for (const Expected& e : Table) {
        SCOPED_TRACE(std::string(host::output::nameOf(e.format)) + " type " + std::to_string(e.dataType));
        const PageSpec spec{e.dataType, 37, 29, 300, 200, 100, 100};
        const std::string output = path(std::string("out") + extensionFor(e.format));
        ASSERT_EQ(writeDocument(e.format, {spec}, output), "");
        const bool hasDpi = e.format != Format::Pnm;
        EXPECT_EQ(runChecker({"describe", output}).out, describeLine(e.pillow, 37, 29, hasDpi ? "300,200" : "none"));
        const Checked identify = runCommand({"identify", "-format", "%m %[colorspace] %wx%h\n", output});
        EXPECT_EQ(identify.out, std::string(e.identify) + " 37x29\n");
        const Checked pixels = runChecker({"same-pixels", output, "1", path("page0.bmp")});
        EXPECT_EQ(pixels.status, 0) << pixels.out;
    }
}

TEST_F(DocumentWriterTest, SinglePageFormatsRefuseASecondPage) {
    for (Format format : {Format::Pnm}) {
        SCOPED_TRACE(host::output::nameOf(format));
        const PageSpec spec{0x0008, 16, 4};
        const std::string error = writeDocument(format, {spec, spec}, path("two"));
        EXPECT_NE(error.find("holds one page"), std::string::npos) << error;
    }
}

// Bigger than any writer's buffer, so the device refuses bytes before finish.
TEST_F(DocumentWriterTest, AFullDeviceIsReportedWithItsCause) {
    for (Format format : {Format::Pnm}) {
        SCOPED_TRACE(host::output::nameOf(format));
        const int fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string error;
        auto writer = host::output::openDocumentWriter(format, fd, {}, error);
        ASSERT_NE(writer, nullptr) << error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scanFile({0x0108, 400, 300}), error)) << error;
        const bool added = writer->addPage(reader, error);
        const bool finished = added && writer->finish(error);
        close(fd);
        EXPECT_FALSE(finished);
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        std::string again;
        EXPECT_FALSE(writer->finish(again)) << "a failed document stays failed";
        EXPECT_EQ(again, error);
    }
}

TEST_F(DocumentWriterTest, KeepGoingFalseStopsBetweenRows) {
    for (Format format : {Format::Pnm}) {
        SCOPED_TRACE(host::output::nameOf(format));
        int rowsAllowed = 5;
        WriteOptions options;
        options.keepGoing = [&rowsAllowed] { return rowsAllowed-- > 0; };
        const int fd = open(path("stopped").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string error;
        auto writer = host::output::openDocumentWriter(format, fd, options, error);
        ASSERT_NE(writer, nullptr) << error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scanFile({0x0008, 64, 20}), error)) << error;
        EXPECT_FALSE(writer->addPage(reader, error));
        EXPECT_NE(error.find("stopped at row 6 of 20"), std::string::npos) << error;
        EXPECT_EQ(reader.rowsRead(), 5u);
        EXPECT_FALSE(writer->finish(error));
        close(fd);
    }
}

}  // namespace
}  // namespace outputtest
