/*
 * The document writers end to end: scan files built by the test, written
 * through openDocumentWriter, and the result opened by readers that share
 * nothing with the writers (Pillow, ImageMagick, poppler, libtiff's tools).
 */
#include "document_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::Format;
using host::output::WriteOptions;

// Five sheets as a feeder run gives them, of different sizes, types and
// resolutions, each one page of the document.
const std::vector<PageRecipe>& fiveSheets() {
    // The last two numbers of a recipe scale its resolutions in percent. The third sheet, 150 by
    // 150 dpi with 200 and 100, must read back as 300,150, and the fifth, 600 dpi with 50 and 50,
    // as 300,300. The list is static because callers get a reference to it. Its order fixes the
    // page numbers and counts that the tests of the whole letter expect.
    static const std::vector<PageRecipe> sheets = {
        {0x0001, 97, 41, 300, 300, 100, 100}, {0x0008, 64, 30, 200, 200, 100, 100},
        {0x0108, 40, 52, 150, 150, 200, 100}, {0x0102, 33, 20, 100, 100, 100, 100},
        {0x0001, 200, 10, 600, 600, 50, 50},
    };
    return sheets;
}

// Besides the document, writeLetter leaves each sheet's scan file in the scratch directory as
// page0.bmp to page4.bmp, because writeDocument builds them there. The tests compare the finished
// pages with those files.
class DocumentWriterTest : public OutputTest {
protected:
    // The five sheets as one document with a title and a creation date.
    std::string writeLetter(Format format, const std::string& output) {
        WriteOptions options;
        options.title = "Letter to the bank";
        options.created = 1766400000;   // 2025-12-22 10:40 UTC
        return writeDocument(format, fiveSheets(), output, options);
    }
};

// The extension comes with its dot, so it can be joined straight onto a bare name such as "out".
const char* extensionFor(Format format) { return host::output::extensionOf(format); }

// What Pillow must see for a page of each type in each format.
struct Expected {
    Format format;
    uint16_t dataType;
    const char* pillow;        // format and mode
    // For PNG and TIFF the words after the magick are header values or tags instead of a colour
    // space. The size is left out, since the test appends it.
    const char* identify;      // ImageMagick's magick and colour space
    // Rows that leave this out keep -1, and the checker is then given no tolerance argument. Zero
    // would still be passed on as a tolerance.
    double meanAllowed = -1;   // lossy formats: the mean difference allowed (the pattern is noisy), else exact
};

// JPEG has rows only for the four types it accepts. PDF has none here, because its pages are
// checked through poppler in a test of their own. In the PNG rows the last number is the colour
// type of the PNG standard: 0 grey, 2 RGB, 3 palette. So "PNG 4 3" is a palette image of 4 bits a
// pixel.
const Expected Table[] = {
    {Format::Pnm, 0x0001, "PPM 1", "PBM Gray"},
    {Format::Pnm, 0x0002, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0004, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0008, "PPM L", "PGM Gray"},
    {Format::Pnm, 0x0101, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0102, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0104, "PPM RGB", "PPM sRGB"},
    {Format::Pnm, 0x0108, "PPM RGB", "PPM sRGB"},
    {Format::Png, 0x0001, "PNG 1", "PNG 1 0"},
    {Format::Png, 0x0002, "PNG L", "PNG 8 0"},
    {Format::Png, 0x0004, "PNG L", "PNG 8 0"},
    {Format::Png, 0x0008, "PNG L", "PNG 8 0"},
    {Format::Png, 0x0101, "PNG P", "PNG 4 3"},
    {Format::Png, 0x0102, "PNG P", "PNG 8 3"},
    {Format::Png, 0x0104, "PNG P", "PNG 8 3"},
    {Format::Png, 0x0108, "PNG RGB", "PNG 8 2"},
    {Format::Tiff, 0x0001, "TIFF 1", "TIFF min-is-white Group4"},
    {Format::Tiff, 0x0002, "TIFF L", "TIFF min-is-black Zip"},
    {Format::Tiff, 0x0004, "TIFF L", "TIFF min-is-black Zip"},
    {Format::Tiff, 0x0008, "TIFF L", "TIFF min-is-black Zip"},
    {Format::Tiff, 0x0101, "TIFF P", "TIFF palette Zip"},
    {Format::Tiff, 0x0102, "TIFF P", "TIFF palette Zip"},
    {Format::Tiff, 0x0104, "TIFF P", "TIFF palette Zip"},
    {Format::Tiff, 0x0108, "TIFF RGB", "TIFF RGB Zip"},
    {Format::Jpeg, 0x0002, "JPEG L", "JPEG Gray 75", 10},
    {Format::Jpeg, 0x0004, "JPEG L", "JPEG Gray 75", 10},
    {Format::Jpeg, 0x0008, "JPEG L", "JPEG Gray 75", 10},
    {Format::Jpeg, 0x0108, "JPEG RGB", "JPEG sRGB 75", 10},
};

// ImageMagick's view of each format: its name for the file, then what the
// file itself declares (PNG: bit depth and colour type of the header).
const char* identifyFormat(Format format) {
    // The order of the escapes must match the order of words in the identify column of Table. PNM
    // takes the default. Each string ends in the size and a newline, which the test adds to the
    // expected text.
    switch (format) {
    case Format::Png: return "%m %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %wx%h\n";
    case Format::Tiff: return "%m %[tiff:photometric] %C %wx%h\n";
    case Format::Jpeg: return "%m %[colorspace] %Q %wx%h\n";
    default: return "%m %[colorspace] %wx%h\n";
    }
}

std::string describeLine(const char* pillow, uint32_t width, uint32_t height, const char* dpi) {
    // Pillow's words are split at the first space and the size is put between them: "PPM RGB" with
    // 37, 29 and "none" gives "PPM 37x29 RGB dpi=none". The second part keeps its leading space.
    // The text must contain a space, or the second substr throws.
    const std::string text = pillow;
    const size_t space = text.find(' ');
    return text.substr(0, space) + " " + std::to_string(width) + "x" + std::to_string(height) + text.substr(space) +
           " dpi=" + dpi + "\n";
}

// The page is 37 pixels wide, so a row of one-bit pixels ends inside a byte: four full bytes and
// five bits. The resolutions 300 and 200 differ, so a writer that swaps the two axes is caught.
TEST_F(DocumentWriterTest, EveryTypeReadsBackAsTheScanFile) {
    for (const Expected& e : Table) {
        SCOPED_TRACE(std::string(host::output::nameOf(e.format)) + " type " + std::to_string(e.dataType));
        const PageRecipe recipe{e.dataType, 37, 29, 300, 200, 100, 100};
        const std::string output = path(std::string("out") + extensionFor(e.format));
        ASSERT_EQ(writeDocument(e.format, {recipe}, output), "");
        // PNM headers have no field for a resolution, so Pillow finds none to report.
        const bool hasDpi = e.format != Format::Pnm;
        EXPECT_EQ(runChecker({"describe", output}).out, describeLine(e.pillow, 37, 29, hasDpi ? "300,200" : "none"));
        const Checked identify = runCommand({"identify", "-format", identifyFormat(e.format), output});
        EXPECT_EQ(identify.out, std::string(e.identify) + " 37x29\n");
        // The checker counts pages from one, while writeDocument numbers its scan files from zero.
        // Page 1 of the output is therefore compared with page0.bmp.
        std::vector<std::string> check = {"same-pixels", output, "1", path("page0.bmp")};
        if (e.meanAllowed >= 0) check.push_back(std::to_string(e.meanAllowed));
        const Checked pixels = runChecker(check);
        EXPECT_EQ(pixels.status, 0) << pixels.out;
    }
}

TEST_F(DocumentWriterTest, SinglePageFormatsRefuseASecondPage) {
    for (Format format : {Format::Pnm, Format::Png, Format::Jpeg}) {
        SCOPED_TRACE(host::output::nameOf(format));
        const PageRecipe recipe{0x0008, 16, 4};
        // writeDocument stops at the first failure and returns its message, so the text checked
        // here belongs to the call that refused. TIFF and PDF are not in the list because they
        // hold many pages.
        const std::string error = writeDocument(format, {recipe, recipe}, path("two"));
        EXPECT_NE(error.find("holds one page"), std::string::npos) << error;
    }
}

// Bigger than any writer's buffer, so the device refuses bytes before the
// end; whether opening, the page or the end fails first is the format's
// business, but the cause must be named and the document stay failed.
TEST_F(DocumentWriterTest, AFullDeviceIsReportedWithItsCause) {
    for (Format format : {Format::Pnm, Format::Png, Format::Tiff, Format::Jpeg, Format::Pdf}) {
        SCOPED_TRACE(host::output::nameOf(format));
        // Opening /dev/full succeeds, but each write to it fails with ENOSPC, whose system text is
        // the one looked for below.
        const int fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scanFile({0x0108, 400, 300}), error)) << error;
        auto writer = host::output::openDocumentWriter(format, fd, {}, error);
        // The chain stops at the first failing call, so a later call cannot overwrite the cause in
        // error. A null writer counts as a failure too, for a format that already writes while
        // opening.
        const bool finished = writer && writer->addPage(reader, error) && writer->finish(error);
        close(fd);
        EXPECT_FALSE(finished);
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        std::string again;
        if (writer) {
            // The descriptor is closed by now, so finish has to answer from the failure it
            // remembers. A new attempt to write would name a bad descriptor instead of the full
            // device. The message goes into a fresh string, so it cannot be left over from the
            // first failure.
            EXPECT_FALSE(writer->finish(again)) << "a failed document stays failed";
            EXPECT_EQ(again, error);
        }
    }
}

// A reader that did not open is no page, and refusing it spoils nothing.
TEST_F(DocumentWriterTest, APageThatDidNotOpenIsRefused) {
    const int fd = open(path("one.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string error;
    auto writer = host::output::openDocumentWriter(Format::Png, fd, {}, error);
    ASSERT_NE(writer, nullptr) << error;
    host::output::ScanFileReader missing;
    // No scan file of this name was written, so the reader stays closed. The message this leaves
    // in error must be replaced by the one addPage gives.
    EXPECT_FALSE(missing.open(path("missing.bmp"), error));
    EXPECT_FALSE(writer->addPage(missing, error));
    EXPECT_EQ(error, "the page's scan file is not open");
    host::output::ScanFileReader page;
    ASSERT_TRUE(page.open(scanFile({0x0008, 16, 4}), error)) << error;
    EXPECT_TRUE(writer->addPage(page, error)) << error;
    EXPECT_TRUE(writer->finish(error)) << error;
    close(fd);
    // PNG holds one page, so this also shows that the refused page did not use up the place. The
    // recipe names no resolution and gets 300 by 300.
    EXPECT_EQ(runChecker({"describe", path("one.png")}).out, "PNG 16x4 L dpi=300,300\n");
}

// A stopped document stays stopped, and releasing its writer adds nothing
// to the file (a library that ends its document on release is kept quiet).
TEST_F(DocumentWriterTest, KeepGoingFalseStopsBetweenRows) {
    for (Format format : {Format::Pnm, Format::Png, Format::Tiff, Format::Jpeg, Format::Pdf}) {
        SCOPED_TRACE(host::output::nameOf(format));
        int rowsAllowed = 5;
        WriteOptions options;
        // The callback says yes while the counter is 5, 4, 3, 2 and 1, and no on the sixth call.
        // The counter is captured by reference and declared before the writer, so it outlives it.
        options.keepGoing = [&rowsAllowed] { return rowsAllowed-- > 0; };
        const int fd = open(path("stopped").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string error;
        auto writer = host::output::openDocumentWriter(format, fd, options, error);
        ASSERT_NE(writer, nullptr) << error;
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scanFile({0x0008, 64, 20}), error)) << error;
        EXPECT_FALSE(writer->addPage(reader, error));
        // The message counts rows from one and names the row that was not started, while rowsRead
        // counts those finished. Five rows read therefore go with "row 6 of 20".
        EXPECT_NE(error.find("stopped at row 6 of 20"), std::string::npos) << error;
        EXPECT_EQ(reader.rowsRead(), 5u);
        EXPECT_FALSE(writer->finish(error));
        // Seeking to the end gives the file's length. It is taken after the failed finish, so that
        // whatever is added later must come from releasing the writer.
        const off_t stoppedAt = lseek(fd, 0, SEEK_END);
        // The writer is released while the descriptor is still open. After a close, its late
        // writes would fail and the length would stay the same whatever the writer did.
        writer.reset();
        EXPECT_EQ(lseek(fd, 0, SEEK_END), stoppedAt);
        close(fd);
    }
}

// The refusal comes before anything of the page is written, and the
// document takes the next page it can hold.
TEST_F(DocumentWriterTest, JpegRefusesMonochromeAndPalettePagesAndTakesTheNext) {
    const int fd = open(path("page.jpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string error;
    auto writer = host::output::openDocumentWriter(Format::Jpeg, fd, {}, error);
    ASSERT_NE(writer, nullptr) << error;
    for (uint16_t refused : {0x0001, 0x0101, 0x0102, 0x0104}) {
        host::output::ScanFileReader reader;
        ASSERT_TRUE(reader.open(scanFile({refused, 16, 4}), error)) << error;
        EXPECT_FALSE(writer->addPage(reader, error));
        // The writer must give the very text of formatRefusal, so a caller who asks beforehand and
        // one who just tries read the same reason.
        EXPECT_EQ(error, host::output::formatRefusal(Format::Jpeg, refused));
        // No row may have been taken from the scan file when the refusal comes.
        EXPECT_EQ(reader.rowsRead(), 0u);
    }
    host::output::ScanFileReader grey;
    ASSERT_TRUE(grey.open(scanFile({0x0008, 16, 4}), error)) << error;
    // The same writer has refused four pages by now. JPEG holds one page, so this succeeds only if
    // refused pages are not counted.
    EXPECT_TRUE(writer->addPage(grey, error)) << error;
    EXPECT_TRUE(writer->finish(error)) << error;
    close(fd);
    EXPECT_EQ(runChecker({"describe", path("page.jpg")}).out, "JPEG 16x4 L dpi=300,300\n");
}

// A smooth page, where quality shows as closeness rather than noise.
TEST_F(DocumentWriterTest, JpegQualityIsTheOneAskedFor) {
    const PageRecipe smooth{0x0108, 256, 4};
    std::vector<long> sizes;
    for (int quality : {30, 95}) {
        SCOPED_TRACE(quality);
        WriteOptions options;
        options.jpegQuality = quality;
        const std::string output = path("q" + std::to_string(quality) + ".jpg");
        ASSERT_EQ(writeDocument(Format::Jpeg, {smooth}, output, options), "");
        // ImageMagick works the quality out from the file's quantisation tables, so this checks
        // what was really encoded. The format string has no newline, and the bare number can be
        // compared.
        EXPECT_EQ(runCommand({"identify", "-format", "%Q", output}).out, std::to_string(quality));
        sizes.push_back(static_cast<long>(readBytes(output).size()));
    }
    EXPECT_LT(sizes[0], sizes[1]);
    // The two values just outside the range, one at each end. The quality is judged when the
    // writer is opened, so no page or output file is needed.
    for (int bad : {0, 101}) {
        WriteOptions options;
        options.jpegQuality = bad;
        std::string error;
        EXPECT_EQ(host::output::openDocumentWriter(Format::Jpeg, 1, options, error), nullptr);
        EXPECT_NE(error.find("not within 1..100"), std::string::npos) << error;
    }
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(DocumentWriterTest, FiveSheetsMakeAFivePageTiff) {
    const std::string output = path("letter.tif");
    ASSERT_EQ(writeLetter(Format::Tiff, output), "");

    const Checked info = runCommand({"tiffinfo", output});
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_EQ(count(info.out, "TIFF Directory at offset"), 5) << info.out;
    EXPECT_EQ(count(info.out, "DocumentName: Letter to the bank"), 5);
    // TIFF dates are in local time. From twelve hours behind UTC to fourteen ahead, 10:40 on the
    // 22nd falls on the 21st, 22nd or 23rd, so the day is checked only up to its first digit.
    EXPECT_EQ(count(info.out, "DateTime: 2025:12:2"), 5) << "the local day of 10:40 UTC";
    EXPECT_EQ(count(info.out, "Subfile Type: multi-page document"), 5);
    // The two monochrome sheets, first and last, are fax-coded; the three others are deflated.
    EXPECT_EQ(count(info.out, "Compression Scheme: CCITT Group 4"), 2);
    EXPECT_EQ(count(info.out, "Compression Scheme: AdobeDeflate"), 3);
    // The first sheet, and the fifth with its 600 dpi halved. The third, with 300 by 150, is
    // counted separately below.
    EXPECT_EQ(count(info.out, "Resolution: 300, 300 pixels/inch"), 2);
    // Each of these belongs to a single sheet. Page numbers in the tag start at zero, so 4 is the
    // fifth page, and a total of 0 means in TIFF that the number of pages is not given.
    for (const char* line :
         {"Image Width: 97 Image Length: 41", "Image Width: 40 Image Length: 52", "Resolution: 300, 150 pixels/inch",
          "Image Width: 200 Image Length: 10", "Page Number: 4-0"})
        EXPECT_EQ(count(info.out, line), 1) << line << "\n" << info.out;

    EXPECT_EQ(runChecker({"describe", output}).out,
              "TIFF 97x41 1 dpi=300,300\nTIFF 64x30 L dpi=200,200\nTIFF 40x52 RGB dpi=300,150\n"
              "TIFF 33x20 P dpi=100,100\nTIFF 200x10 1 dpi=300,300\n");
    for (int page = 1; page <= 5; ++page) {
        const Checked pixels =
            runChecker({"same-pixels", output, std::to_string(page), path("page" + std::to_string(page - 1) + ".bmp")});
        EXPECT_EQ(pixels.status, 0) << "page " << page << ": " << pixels.out;
    }
}

// pdfimages' list, one line per image: "page WIDTHxHEIGHT colour components
// bits encoding x-ppi,y-ppi".
std::vector<std::string> pdfImages(const std::string& file) {
    const Checked list = runCommand({"pdfimages", "-list", file});
    std::vector<std::string> images;
    std::istringstream lines(list.out);
    std::string line;
    // The first two lines are the column titles and a rule of dashes. Output that ends earlier
    // simply gives an empty list.
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {}
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        // The columns are told apart only by position, so the unused ones must be read as well.
        // The object column takes two words, its number and its generation.
        std::string page, num, type, width, height, colour, comp, bpc, enc, interp, object, gen, xppi, yppi;
        words >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> gen >>
            xppi >> yppi;
        images.push_back(page + " " + width + "x" + height + " " + colour + " " + comp + " " + bpc + " " + enc + " " +
                         xppi + "," + yppi);
    }
    return images;
}

// The "Page N size" lines of pdfinfo, in points.
std::vector<std::string> pdfPageSizes(const std::string& file, int pages) {
    // Only with a page range does pdfinfo print one size line for each page.
    const Checked info = runCommand({"pdfinfo", "-f", "1", "-l", std::to_string(pages), file});
    std::vector<std::string> sizes;
    std::istringstream lines(info.out);
    std::string line;
    // "Page " with its space passes over the "Pages:" line, and " size:" passes over the other
    // lines about a page. What follows the label is kept without its padding, as in "23.28 x 9.84
    // pts".
    while (std::getline(lines, line))
        if (line.rfind("Page ", 0) == 0 && line.find(" size:") != std::string::npos)
            sizes.push_back(
                line.substr(line.find("size:") + 5 + line.substr(line.find("size:") + 5).find_first_not_of(' ')));
    return sizes;
}

// Every type in one document, with grey and colour once as JPEG and once
// through Flate: monochrome is always fax data, palettes always lossless.
TEST_F(DocumentWriterTest, PdfPagesCarryTheirImagesAsChosen) {
    struct Case {
        uint16_t dataType;
        // Palette pages are expected as three components of 8 bits, not as indexed images. The
        // encoding "image" is pdfimages' word for data without an image codec of its own, as with
        // Flate.
        const char* jpegImage;    // pdfimages' colour, components, bits, encoding with pdfJpeg
        const char* flateImage;   // and without
    };
    const Case cases[] = {
        {0x0001, "gray 1 1 ccitt", "gray 1 1 ccitt"}, {0x0002, "gray 1 8 jpeg", "gray 1 8 image"},
        {0x0004, "gray 1 8 jpeg", "gray 1 8 image"},  {0x0008, "gray 1 8 jpeg", "gray 1 8 image"},
        {0x0101, "rgb 3 8 image", "rgb 3 8 image"},   {0x0102, "rgb 3 8 image", "rgb 3 8 image"},
        {0x0104, "rgb 3 8 image", "rgb 3 8 image"},   {0x0108, "rgb 3 8 jpeg", "rgb 3 8 image"},
    };
    std::vector<PageRecipe> pages;
    // Pages are made in the order of cases, so one index serves the case, its image line and its
    // scan file.
    for (const Case& c : cases) pages.push_back({c.dataType, 37, 29, 300, 200, 100, 100});
    for (bool jpeg : {true, false}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "Flate");
        WriteOptions options;
        options.pdfJpeg = jpeg;
        const std::string output = path(jpeg ? "jpeg.pdf" : "flate.pdf");
        ASSERT_EQ(writeDocument(Format::Pdf, pages, output, options), "");
        const std::vector<std::string> images = pdfImages(output);
        ASSERT_EQ(images.size(), pages.size());
        // A point is 1/72 inch: 37 pixels at 300 dpi are 8.88 points, and 29 at 200 dpi are 10.44.
        EXPECT_EQ(pdfPageSizes(output, 8), std::vector<std::string>(8, "8.88 x 10.44 pts"));
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            EXPECT_EQ(images[i], std::to_string(i + 1) + " 37x29 " + (jpeg ? cases[i].jpegImage : cases[i].flateImage) +
                                     " 300,200");
            std::vector<std::string> check = {"same-pixels", output, std::to_string(i + 1),
                                              path("page" + std::to_string(i) + ".bmp")};
            // Only images that pdfimages reports as JPEG get a tolerance, the same 10 as in Table.
            // All others must match exactly.
            if (images[i].find("jpeg") != std::string::npos) check.push_back("10");
            const Checked pixels = runChecker(check);
            EXPECT_EQ(pixels.status, 0) << pixels.out;
        }
    }
}

TEST_F(DocumentWriterTest, FiveSheetsMakeAFivePagePdf) {
    const std::string output = path("letter.pdf");
    ASSERT_EQ(writeLetter(Format::Pdf, output), "");
    const Checked info = runCommand({"pdfinfo", output});
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Title:           Letter to the bank\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("CreationDate:    Mon Dec 22 10:40:00 2025 UTC\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pages:           5\n"), std::string::npos) << info.out;
    // 97 px at 300 dpi = 23.28 pt; 40 px at 300 dpi by 52 px at 150 dpi; 200 px at 300 dpi.
    EXPECT_EQ(pdfPageSizes(output, 5),
              (std::vector<std::string>{"23.28 x 9.84 pts", "23.04 x 10.8 pts", "9.6 x 24.96 pts", "23.76 x 14.4 pts",
                                        "48 x 2.4 pts"}));
    // writeLetter leaves pdfJpeg at its default, so this also pins the default: grey and full
    // colour go in as JPEG.
    EXPECT_EQ(pdfImages(output),
              (std::vector<std::string>{"1 97x41 gray 1 1 ccitt 300,300", "2 64x30 gray 1 8 jpeg 200,200",
                                        "3 40x52 rgb 3 8 jpeg 300,150", "4 33x20 rgb 3 8 image 100,100",
                                        "5 200x10 gray 1 1 ccitt 300,300"}));
    // These are the sheets stored without loss, so they are compared exactly. Pages 2 and 3 are
    // JPEG, which the test before this one compares with a tolerance.
    for (int page : {1, 4, 5}) {
        const Checked pixels =
            runChecker({"same-pixels", output, std::to_string(page), path("page" + std::to_string(page - 1) + ".bmp")});
        EXPECT_EQ(pixels.status, 0) << "page " << page << ": " << pixels.out;
    }
}

}   // namespace
}   // namespace outputtest
