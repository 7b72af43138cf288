// The conversion through the platform's file calls, progress to a recorder.
#include "conversion.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "bitmap_reader.h"
#include "converter_fixture.h"
#include "scan_file_builder.h"
#include "scan_file_format.h"

namespace {

using hdrtrim::Outcome;
using testfiles::Bytes;
using testfiles::ScanFileShape;

// Stands in for the receiver of progress reports and keeps what a test needs to judge them: the
// percentages in order, the number of completions, and whether a report came after one.
struct Recorder {
    std::vector<int32_t> percents;
    int doneCount = 0;
    bool progressAfterDone = false;

    hdrtrim::ProgressSink sink() {
        // The sink is two plain functions and a context pointer. The lambdas capture nothing, so
        // the recorder reaches them through the void pointer, and it has to outlive the conversion
        // that uses the sink.
        return {[](void* c, int32_t percent) {
                    auto* self = static_cast<Recorder*>(c);
                    // Once set the flag stays set, so a single late report is enough to fail the
                    // test.
                    if (self->doneCount != 0) self->progressAfterDone = true;
                    self->percents.push_back(percent);
                },
                [](void* c) { ++static_cast<Recorder*>(c)->doneCount; }, this};
    }
};

// The expected output, built from the input by its definition: the header
// offsets 64 less and the parameter copy cut out.
Bytes expectedOutput(const Bytes& in, uint32_t tableBytes) {
    // 54 is the two headers, 14 + 40 bytes, and 118 is 54 plus the 64 bytes of the block, which
    // follows the colour table. With a table of 8 bytes, bytes 0 to 61 are kept, 62 to 125 are
    // dropped and copying resumes at 126.
    Bytes out(in.begin(), in.begin() + 54 + tableBytes);
    out.insert(out.end(), in.begin() + 118 + tableBytes, in.end());
    testfiles::put32(out, 2, testfiles::get32(in, 2) - 64);
    testfiles::put32(out, 10, testfiles::get32(in, 10) - 64);
    return out;
}

// Gives the tests one source and one destination path in the fixture's directory. convert writes
// the source anew on each call, so a test can run many inputs in a loop.
class ConversionTest : public testfiles::ConverterFixture {
protected:
    Outcome convert(const Bytes& scanFile, Recorder& recorder) {
        testfiles::writeFile(source(), scanFile);
        return hdrtrim::convertScanFile(source().c_str(), destination().c_str(), recorder.sink());
    }
    std::string source() const { return path("page.scn"); }
    std::string destination() const { return path("page.bmp"); }
};

TEST_F(ConversionTest, MonochromePageGivesTheStandardBitmapAndItsPercentages) {
    // The shape is bit count, used colours, width and height. 848 pixels at 1 bit are 106 bytes,
    // padded to 108 a row; 1169 rows make 126,252 bytes, and 54 + 8 + 64 more give the 126,378
    // asserted below.
    const Bytes in = testfiles::buildScanFile({1, 0, 848, 1169});
    ASSERT_EQ(in.size(), 126378u);
    Recorder recorder;
    ASSERT_EQ(convert(in, recorder), Outcome::Converted);

    const Bytes out = testfiles::readFile(destination());
    EXPECT_EQ(out.size(), 126314u);
    EXPECT_EQ(testfiles::get32(out, 2), 126314u);
    EXPECT_EQ(testfiles::get32(out, 10), 62u);
    EXPECT_EQ(out, expectedOutput(in, 8));
    // 26 reports: headers, table, 23 chunks of 50 rows and the remaining 19 rows. Percentages are
    // cut, not rounded: after the first chunk 62 + 5400 of 126,314 bytes are written, 4.32
    // percent, reported as 4.
    EXPECT_EQ(recorder.percents, (std::vector<int32_t>{0,  0,  4,  8,  12, 17, 21, 25, 29, 34, 38, 42, 47,
                                                       51, 55, 59, 64, 68, 72, 77, 81, 85, 89, 94, 98, 100}));
    EXPECT_EQ(recorder.doneCount, 1);
    EXPECT_FALSE(recorder.progressAfterDone);
}

// Every image type a driver writes: the output is the input less the block
// with the two offsets adjusted, and decodes to the same picture.
TEST_F(ConversionTest, EveryImageTypeConvertsToTheSamePicture) {
    for (const auto& type : testfiles::everyImageType()) {
        SCOPED_TRACE(type.name);
        const Bytes in = testfiles::buildScanFile(type.shape);
        Recorder recorder;
        ASSERT_EQ(convert(in, recorder), Outcome::Converted);
        const Bytes out = testfiles::readFile(destination());
        // Four bytes an entry; a type without a colour table gives 0, and the block then follows
        // the headers directly.
        const uint32_t table = 4 * testfiles::tableEntries(type.shape);
        EXPECT_EQ(out, expectedOutput(in, table));
        EXPECT_EQ(testfiles::get32(out, 10), 54 + table) << "pixels must start at bfOffBits";

        // A second check that does not depend on expectedOutput: both files are decoded through
        // their own offsets and compared by colour, so a wrong idea of the layout shared by the
        // conversion and expectedOutput would still show.
        const testfiles::DecodedBitmap scanned = testfiles::decodeBitmap(in);
        const testfiles::DecodedBitmap converted = testfiles::decodeBitmap(out);
        ASSERT_TRUE(scanned.ok) << scanned.problem;
        ASSERT_TRUE(converted.ok) << converted.problem;
        EXPECT_TRUE(converted == scanned);
        EXPECT_EQ(recorder.doneCount, 1);
    }
}

TEST_F(ConversionTest, OutputDiffersOnlyInTheOffsetsAndTheMissingBlock) {
    const Bytes in = testfiles::buildScanFile({8, 64, 13, 57});
    Recorder recorder;
    ASSERT_EQ(convert(in, recorder), Outcome::Converted);
    const Bytes out = testfiles::readFile(destination());
    // Has to stop the test on failure, because the loop below reads the input up to 64 bytes past
    // the output's index.
    ASSERT_EQ(out.size() + 64, in.size());
    std::vector<size_t> differing;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t from = i < 310 ? i : i + 64;   // 54 + 256 table bytes, then the block is gone
        if (out[i] != in[from]) differing.push_back(i);
    }
    // Bytes 2 to 5 hold the file size and 10 to 13 the pixel offset. Differences are allowed there
    // but not required of every byte: taking 64 from the offset 374 gives 310, 0x176 to 0x136,
    // which changes only the lowest byte.
    for (size_t i : differing) EXPECT_TRUE((i >= 2 && i <= 5) || (i >= 10 && i <= 13)) << "byte " << i;
    EXPECT_EQ(testfiles::get32(out, 10), 310u);
}

// Reports: after the headers, after the table, per chunk of 50 rows, after
// the rest.
TEST_F(ConversionTest, ReportsFollowTheChunksOfRows) {
    struct Case {
        const char* name;
        ScanFileShape shape;
        size_t reports;
    };
    // The expected count is 2, plus one for each full 50 rows, plus one if rows remain. 100 rows
    // give 2 + 2 + 0 = 4, 51 rows 2 + 1 + 1 = 4, and 49 rows 2 + 0 + 1 = 3.
    const Case cases[] = {
        {"full colour: no table", {24, 0, 8, 10}, 3},
        {"exactly 100 rows: two chunks, no rest", {8, 0, 16, 100}, 4},
        {"fewer than 50 rows: only the rest", {1, 0, 32, 49}, 3},
        {"one row", {4, 0, 8, 1}, 3},
        {"51 rows", {4, 0, 8, 51}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes in = testfiles::buildScanFile(c.shape);
        Recorder recorder;
        ASSERT_EQ(convert(in, recorder), Outcome::Converted);
        // Asserted, not just expected, since the checks below index the first two reports and take
        // the last.
        ASSERT_EQ(recorder.percents.size(), c.reports);
        // Percentages refer to the output's length, which is the input less the block.
        const double total = static_cast<double>(in.size() - 64);
        const uint32_t table = 4 * testfiles::tableEntries(c.shape);
        EXPECT_EQ(recorder.percents[0], static_cast<int32_t>(54 / total * 100.0));
        EXPECT_EQ(recorder.percents[1], static_cast<int32_t>((54 + table) / total * 100.0));
        EXPECT_EQ(recorder.percents.back(), 100);
        EXPECT_EQ(recorder.doneCount, 1);
    }
}

TEST_F(ConversionTest, FullColourSecondReportRepeatsTheHeaderPercent) {
    // 24 bits, 848 wide: 2544 bytes a row, a chunk of 127,200 bytes (over 64 KB).
    const Bytes in = testfiles::buildScanFile({24, 0, 848, 120});
    Recorder recorder;
    ASSERT_EQ(convert(in, recorder), Outcome::Converted);
    // Headers, the absent table, two chunks of 50 rows and the remaining 20 rows.
    ASSERT_EQ(recorder.percents.size(), 5u);
    EXPECT_EQ(recorder.percents[0], recorder.percents[1]);
    // 127,254 of 305,334 bytes are 41.7 percent, reported as 41.
    EXPECT_EQ(recorder.percents[2], static_cast<int32_t>((54.0 + 127200) / (in.size() - 64) * 100.0));
    EXPECT_EQ(testfiles::readFile(destination()), expectedOutput(in, 0));
}

class SamePathTest : public ConversionTest {};

TEST_F(SamePathTest, PathsEqualButForCaseDoNothing) {
    const Bytes in = testfiles::buildScanFile({1, 0, 16, 4});
    testfiles::writeFile(path("Page.scn"), in);
    Recorder recorder;
    // Names are compared without regard to case, so the conversion refuses even though this file
    // system takes the two names for different files, as the check that PAGE.SCN does not exist
    // confirms.
    EXPECT_EQ(hdrtrim::convertScanFile(path("Page.scn").c_str(), path("PAGE.SCN").c_str(), recorder.sink()),
              Outcome::SamePath);
    EXPECT_TRUE(recorder.percents.empty());
    EXPECT_EQ(recorder.doneCount, 0);
    EXPECT_FALSE(exists(path("PAGE.SCN")));
    EXPECT_EQ(PlatformFaultCalls(FAULT_FILE_OPEN), 0) << "no file may be opened";
    EXPECT_EQ(testfiles::readFile(path("Page.scn")), in);
}

// The source named again another way must not be truncated by the creation.
TEST_F(SamePathTest, TheSourceUnderAnotherNameIsRefusedAndKept) {
    const Bytes in = testfiles::buildScanFile({8, 0, 16, 60});
    testfiles::writeFile(source(), in);
    // Neither link's name resembles the source's, so comparing path strings cannot catch them. The
    // outcome expected below is therefore SameFile and not SamePath: the files themselves have to
    // be compared.
    ASSERT_EQ(symlink(source().c_str(), path("symbolic.bmp").c_str()), 0);
    ASSERT_EQ(link(source().c_str(), path("hard.bmp").c_str()), 0);
    std::filesystem::create_directory(path("sub"));
    const std::string roundabout = path("sub/../page.scn");
    char workingDirectory[4096];
    // The relative path is worked out from the directory in which the conversion will resolve it,
    // so it leads to the source wherever the tests are started.
    ASSERT_NE(getcwd(workingDirectory, sizeof workingDirectory), nullptr);
    const std::string relative = std::filesystem::relative(source(), workingDirectory).string();

    for (const std::string& other : {path("symbolic.bmp"), path("hard.bmp"), roundabout, relative}) {
        SCOPED_TRACE(other);
        Recorder recorder;
        EXPECT_EQ(hdrtrim::convertScanFile(source().c_str(), other.c_str(), recorder.sink()), Outcome::SameFile);
        EXPECT_TRUE(recorder.percents.empty());
        // Had the destination been created first, the source would have been truncated and would
        // not read back as written.
        EXPECT_EQ(testfiles::readFile(source()), in);
    }
}

// Files that are not scan files, each a mutation of a good one: refused
// before the destination is created (an existing one is left as it was), and
// before any division, absurd allocation or out-of-range conversion; the
// sanitizers watch the rest.
TEST_F(ConversionTest, MalformedInputsAreRefusedSafely) {
    using scanfile::Verdict;
    // Each case is judged at two levels: verdict is what judgeScanFile says of the bytes in
    // memory, outcome what the whole conversion returns for the same bytes in a file.
    struct Case {
        const char* name;
        void (*mutate)(Bytes&);
        Verdict verdict;
        Outcome outcome;
    };
    // The mutations write at fixed header offsets: 2 is the file size, 22 the height, 28 the bit
    // count, 34 the image size and 46 the number of used colours. The good file has 960 image
    // bytes, so a height of 7 leaves a remainder of 1.
    const Case cases[] = {
        {"16 bits, no used colours", [](Bytes& b) { testfiles::put16(b, 28, 16); }, Verdict::UnknownBitCount,
         Outcome::NotScanFile},
        {"32 bits, no used colours", [](Bytes& b) { testfiles::put16(b, 28, 32); }, Verdict::UnknownBitCount,
         Outcome::NotScanFile},
        {"zero height", [](Bytes& b) { testfiles::put32(b, 22, 0); }, Verdict::NoRows, Outcome::NotScanFile},
        {"negative height", [](Bytes& b) { testfiles::put32(b, 22, static_cast<uint32_t>(-60)); }, Verdict::NoRows,
         Outcome::NotScanFile},
        {"most negative height", [](Bytes& b) { testfiles::put32(b, 22, 0x80000000u); }, Verdict::NoRows,
         Outcome::NotScanFile},
        {"image not whole rows", [](Bytes& b) { testfiles::put32(b, 22, 7); }, Verdict::RowsNotWhole,
         Outcome::NotScanFile},
        {"colour table beyond 32 bits", [](Bytes& b) { testfiles::put32(b, 46, 0x40000000u); }, Verdict::SizeOverflow,
         Outcome::NotScanFile},
        {"row buffer beyond 32 bits",
         [](Bytes& b) {   // one row of 92 MB: times 50 it wraps to 318 MB in 32 bits
             testfiles::put32(b, 22, 1);
             testfiles::put32(b, 34, 0x05800000u);
             // The file size is made to agree with the enlarged image, so the row buffer alone is
             // at fault. The real file is far shorter, so the verdict also shows that overflow is
             // judged before truncation.
             testfiles::put32(b, 2, 118 + 1024 + 0x05800000u);
         },
         Verdict::SizeOverflow, Outcome::NotScanFile},
        {"parts beyond 32 bits",
         [](Bytes& b) {
             testfiles::put32(b, 22, 1);
             // The headers, table and block add 1142 bytes to this image size; the sum passes 32
             // bits and would wrap to 886.
             testfiles::put32(b, 34, 0xFFFFFF00u);
         },
         Verdict::SizeOverflow, Outcome::NotScanFile},
        {"bfSize below 64", [](Bytes& b) { testfiles::put32(b, 2, 10); }, Verdict::EmptyTotal, Outcome::NotScanFile},
        {"bfSize exactly 64", [](Bytes& b) { testfiles::put32(b, 2, 64); }, Verdict::EmptyTotal, Outcome::NotScanFile},
        {"bfSize negative as signed", [](Bytes& b) { testfiles::put32(b, 2, 0x90000000u); }, Verdict::EmptyTotal,
         Outcome::NotScanFile},
        {"bfSize larger than the parts", [](Bytes& b) { testfiles::put32(b, 2, testfiles::get32(b, 2) + 1); },
         Verdict::SizesDisagree, Outcome::NotScanFile},
        {"bfSize smaller than the parts", [](Bytes& b) { testfiles::put32(b, 2, testfiles::get32(b, 2) - 100); },
         Verdict::SizesDisagree, Outcome::NotScanFile},
        {"used colours beyond the file",
         [](Bytes& b) {
             testfiles::put32(b, 46, 0x01000000u);
             // Four times 0x01000000 entries is a table of 0x04000000 bytes, which still fits in
             // 32 bits. With the file size made to agree, only the real length of the file gives
             // it away.
             testfiles::put32(b, 2, 118 + 0x04000000u + 960);
         },
         Verdict::Truncated, Outcome::NotScanFile},
        {"file cut short", [](Bytes& b) { b.resize(b.size() - 10); }, Verdict::Truncated, Outcome::NotScanFile},
    };
    const Bytes good = testfiles::buildScanFile({8, 0, 16, 60});   // T 1024, 960 image bytes
    const Bytes previous = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in = good;
        c.mutate(in);
        scanfile::Layout layout{};
        EXPECT_EQ(scanfile::judgeScanFile(in.data(), in.size(), &layout), c.verdict);

        // Written again for each case, so damage done by one case cannot carry over into the next.
        testfiles::writeFile(destination(), previous);
        Recorder recorder;
        EXPECT_EQ(convert(in, recorder), c.outcome);
        EXPECT_TRUE(recorder.percents.empty());
        EXPECT_EQ(recorder.doneCount, 0);
        EXPECT_EQ(testfiles::readFile(destination()), previous);
        EXPECT_EQ(PlatformOpenDosHandles(), 0u);
    }
}

TEST_F(ConversionTest, FilesTooShortForTheirHeadersAreRefused) {
    // 0 and 13 bytes fall short of the 14-byte file header; 14 bytes hold it but nothing of the
    // 40-byte information header, and 53 are one byte short of both.
    for (size_t length : {0, 13, 14, 53}) {
        SCOPED_TRACE(length);
        Bytes in = testfiles::buildScanFile({1, 0, 16, 4});
        in.resize(length);
        Recorder recorder;
        EXPECT_EQ(convert(in, recorder), Outcome::ShortRead);
        EXPECT_TRUE(recorder.percents.empty());
        EXPECT_FALSE(exists(destination()));
    }
}

TEST_F(ConversionTest, MissingSourceAndUncreatableDestinationStopQuietly) {
    // One recorder serves both attempts, so the checks at the end cover the two together.
    Recorder recorder;
    EXPECT_EQ(hdrtrim::convertScanFile(path("absent.scn").c_str(), destination().c_str(), recorder.sink()),
              Outcome::SourceUnreadable);
    testfiles::writeFile(source(), testfiles::buildScanFile({1, 0, 16, 4}));
    EXPECT_EQ(hdrtrim::convertScanFile(source().c_str(), path("no/such/dir.bmp").c_str(), recorder.sink()),
              Outcome::DestinationUncreated);
    EXPECT_TRUE(recorder.percents.empty());
    EXPECT_EQ(recorder.doneCount, 0);
    EXPECT_FALSE(exists(destination()));
}

// Every failure of the platform during the copy: the conversion stops, the
// destination is gone, no ConvertDone, nothing left open or allocated.  The
// monochrome page reads 14, 40, the table, the block, then 24 row chunks.
TEST_F(ConversionTest, PlatformFailuresLeaveNoDestination) {
    struct Case {
        const char* name;
        PlatformFault fault;
        // The number of calls of that kind that succeed before the fault strikes, so 0 hits the
        // first one.
        int skip;
        Outcome outcome;
    };
    // Reads count from 0: two headers, table, block, then rows from 4 to 27. The block is never
    // written, so the rows' writes run from 3 to 26, and write 12 is the tenth chunk of rows.
    const Case cases[] = {
        {"source cannot be opened", FAULT_FILE_OPEN, 0, Outcome::SourceUnreadable},
        {"source cannot be measured", FAULT_FILE_SEEK, 0, Outcome::SourceUnreadable},
        {"destination cannot be created", FAULT_FILE_CREATE, 0, Outcome::DestinationUncreated},
        {"file header read short", FAULT_FILE_READ_SHORT, 0, Outcome::ShortRead},
        {"information header read fails", FAULT_FILE_READ, 1, Outcome::ShortRead},
        {"colour table read short", FAULT_FILE_READ_SHORT, 2, Outcome::ShortRead},
        {"parameter block read short", FAULT_FILE_READ_SHORT, 3, Outcome::ShortRead},
        {"first row chunk read short", FAULT_FILE_READ_SHORT, 4, Outcome::ShortRead},
        {"rest of the rows read short", FAULT_FILE_READ_SHORT, 27, Outcome::ShortRead},
        {"file header write short", FAULT_FILE_WRITE_SHORT, 0, Outcome::ShortWrite},
        {"colour table write short", FAULT_FILE_WRITE_SHORT, 2, Outcome::ShortWrite},
        {"a middle chunk write fails", FAULT_FILE_WRITE, 12, Outcome::ShortWrite},
        {"last chunk write short", FAULT_FILE_WRITE_SHORT, 26, Outcome::ShortWrite},
        {"no colour table buffer", FAULT_GLOBAL_ALLOC, 0, Outcome::NoBuffer},
        {"no row buffer", FAULT_GLOBAL_ALLOC, 1, Outcome::NoBuffer},
        {"row buffer cannot be locked", FAULT_GLOBAL_LOCK, 1, Outcome::NoBuffer},
        {"destination close fails", FAULT_FILE_CLOSE, 1, Outcome::CloseFailed},
    };
    const Bytes in = testfiles::buildScanFile({1, 0, 848, 1169});
    testfiles::writeFile(source(), in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing set for an earlier case may stay in force, and the fault is cleared again right
        // after the conversion so that it cannot disturb the checks.
        PlatformClearFaults();
        PlatformInjectFault(c.fault, c.skip, 1);
        Recorder recorder;
        EXPECT_EQ(hdrtrim::convertScanFile(source().c_str(), destination().c_str(), recorder.sink()), c.outcome);
        PlatformClearFaults();
        EXPECT_EQ(recorder.doneCount, 0);
        EXPECT_FALSE(exists(destination()));
        EXPECT_EQ(PlatformOpenDosHandles(), 0u);
        // Compared with the fixture's earlier count and not with zero, so blocks that were already
        // allocated do not matter.
        EXPECT_EQ(PlatformLiveGlobalBlocks(), globalBlocksBefore_);
        EXPECT_EQ(testfiles::readFile(source()), in);
    }
}

// With the buffers moving at every unlock, a pointer kept too long is caught.
TEST_F(ConversionTest, BuffersAreNotUsedAfterUnlocking) {
    PlatformSetGlobalMoving(TRUE);
    // 75 rows take two passes, 50 rows and then 25, so a row pointer kept from the first pass has
    // a second one in which to do harm.
    const Bytes in = testfiles::buildScanFile({24, 0, 848, 75});
    Recorder recorder;
    const Outcome outcome = convert(in, recorder);
    // Switched off before the first assertion: a failed ASSERT leaves the test at once, and moving
    // would stay on for the tests that follow.
    PlatformSetGlobalMoving(FALSE);
    ASSERT_EQ(outcome, Outcome::Converted);
    EXPECT_EQ(testfiles::readFile(destination()), expectedOutput(in, 0));
}

}   // namespace
