/*
 * The colour passes on scan files laid out as reception leaves them: the
 * sampled counts, the 256-colour page from histogram to cut file, the rows
 * the page-sequential pass rebuilds, the split variant, and every failure
 * with its code and what becomes of the file.
 */
#include <gtest/gtest.h>

#include <set>

#include "colour/colour_cache.h"
#include "colour/colour_histogram.h"
#include "colour/colour_reduction.h"
#include "colour_fixture.h"
#include "core/local_buffers.h"
#include "models/model_profile.h"
#include "scan/colour_pass_steps.h"
#include "scan/row_conversion.h"

namespace {

class ColourReduction : public ColourFiles {
protected:
    size_t rowBytes() const { return scanGeometryOf(params.data()).rowBytes; }
    // Rows are stored bottom-up, so scanned row 0 is the last one in the file. With 10 rows it
    // starts at dataStart + 9 * rowBytes, and scanned row 9 starts at dataStart itself.
    std::vector<BYTE> fileRow(const std::vector<BYTE>& file, int scannedRow) const {
        const ScanGeometry g = scanGeometryOf(params.data());
        size_t at = dataStart + static_cast<size_t>(g.areaHeight - 1 - scannedRow) * g.rowBytes;
        return std::vector<BYTE>(file.begin() + static_cast<long>(at),
                                 file.begin() + static_cast<long>(at + g.rowBytes));
    }
    // The row reception builds for a line-sequential page, from the same lines.
    std::vector<BYTE> receptionRow(const PagePainter& paint, int row) const {
        const ScanGeometry g = scanGeometryOf(params.data());
        std::vector<BYTE> lines;
        // The three plane lines are laid end to end, planeLineBytes apart, which is the stride
        // passed to convertRow.
        for (int plane = 0; plane < 3; plane++) {
            std::vector<BYTE> l = planeLine(g, paint, row, plane);
            lines.insert(lines.end(), l.begin(), l.end());
        }
        // The row starts as zeros, so bytes convertRow leaves alone compare as zero with those in
        // the file.
        std::vector<BYTE> out(g.rowBytes, 0);
        convertRow(g, lines.data(), g.planeLineBytes, out.data());
        return out;
    }
    // Runs the passes on an already open page file. The cancel flag is set before they start, so a
    // cancelled run meets it at the first check. When the open fails the helper itself returns
    // ResultFileCreate and no pass has run.
    ResultCode runPasses(bool cancelled = false) {
        ColourPassWork work{};
        PageRecord page;
        startPageRecord(page, params.data());
        page.panel->cancelRequested = cancelled ? 1 : 0;
        if (!openPageFile(page, path.c_str(), OF_READWRITE | OF_SHARE_EXCLUSIVE)) return ResultFileCreate;
        ResultCode result = runColourPasses(page, info, &work);
        // The work record is released after success and failure alike, so a failing case does not
        // hand its buffers or cache on to the next one.
        releaseColourPassWork(&work);
        return result;
    }
};

// Every colour type's components: a pattern that changes along rows and columns.
Levels pattern(int row, int x, int bits) {
    // Each component stays within 0..top, the range of its bit depth. With 2 bits, row 1 and x 2
    // give 5 % 4 = 1, 11 % 4 = 3 and 3 - 9 % 4 = 2.
    int top = (1 << bits) - 1;
    return {(row * 3 + x) % (top + 1), (x * 5 + row) % (top + 1), top - (x + row * 7) % (top + 1)};
}

// Squared-distance nearest entry of a colour table, ties to the lowest index.
BYTE nearestEntry(const std::vector<BYTE>& file, int red, int green, int blue) {
    long best = -1;
    BYTE index = 0;
    for (int i = 0; i < 256; i++) {
        // The table follows the 14-byte file header and the 40-byte info header, and its entries
        // run blue, green, red. Duplicate colours do occur in these palettes, so the strict
        // comparison below matters: it keeps the first of them.
        const BYTE* e = &file[54 + 4 * i];
        long d = (e[2] - red) * (e[2] - red) + (e[1] - green) * (e[1] - green) + (e[0] - blue) * (e[0] - blue);
        if (best < 0 || d < best) {
            best = d;
            index = static_cast<BYTE>(i);
        }
    }
    return index;
}

}   // namespace

TEST_F(ColourReduction, SamplingReadsEveryFiftiethRowAndEveryHundredthPixel) {
    // 400 pixels: every fourth pixel of rows 0, 2, 4 ... is sampled.  The
    // sampled ones are (b, g, r) = (1, 2, 3); their neighbours and the odd rows differ.
    writeRawFile(DataTypeColour256, 400, 100, LineSequential, [](int row, int x) {
        // The values of Levels stand in the order green, red, blue: {2, 3, 1} is blue 1, green 2,
        // red 3, which is key 0x123. A sampler that read an odd row or a neighbouring pixel would
        // fill another bin.
        if (row % 2 == 1) return Levels{9, 9, 9};
        return x % 4 == 0 ? Levels{2, 3, 1} : Levels{5, 6, 7};
    });
    HGLOBAL histogram = GlobalAlloc(GHND, HistogramBytes);
    // The steps follow from the size: 100 rows over 50 give every second row, 400 pixels over 100
    // give every fourth. That makes 50 * 100 = 5000 samples, or 0x1388, stored low byte first as
    // 0x88, 0x13 after the three colour bytes.
    ASSERT_EQ(sampleHistogram(path.c_str(), params.data(), histogram, LineSequential), 0);
    BYTE* bins = static_cast<BYTE*>(GlobalLock(histogram));
    std::vector<BYTE> sampled(bins + 0x123 * 7, bins + 0x123 * 7 + 7);
    EXPECT_EQ(sampled, (std::vector<BYTE>{17, 34, 51, 0x88, 0x13, 0, 0})) << "50 rows x 100 pixels";
    DWORD total = 0;
    // A 12-bit key allows 4096 bins of seven bytes. Adding them up catches a stray count in any
    // other bin.
    for (int k = 0; k < 4096; k++) total += getDword(bins + 7 * k, 3);
    EXPECT_EQ(total, 5000u) << "nothing else was counted";
    GlobalUnlock(histogram);
    GlobalFree(histogram);
}

TEST_F(ColourReduction, AKnownPageGivesTheRulesTableNearestPixelsAndItsFinalLength) {
    // 16 x 10: every pixel is sampled.  80 pixels of (b, g, r) = (1, 2, 3),
    // 50 of (0, 15, 0), 30 of (0, 0, 10).
    PagePainter paint = [](int row, int x) {
        // Even n covers half of the 160 pixels. Of the eight odd n in a row, five are below 10 and
        // three above, which gives 50 and 30 over ten rows. The counts 80, 50 and 30 differ, so
        // the order of the first three slots is fixed without a tie.
        int n = row * 16 + x;
        if (n % 2 == 0) return Levels{2, 3, 1};
        return n % 16 < 10 ? Levels{15, 0, 0} : Levels{0, 10, 0};
    };
    for (BYTE sequence : {LineSequential, PageSequential}) {
        writeRawFile(DataTypeColour256, 16, 10, sequence, paint);
        // The counter is reset for each sequence so that the check at the end sees the searches of
        // this run alone.
        colourCache.searches = 0;
        ASSERT_EQ(runPasses(), 0) << int(sequence);
        std::vector<BYTE> file = readWholeFile(path);
        ASSERT_EQ(file.size(), fileDword(file, 2)) << "cut back to bfSize";
        // The 160 pixels take one byte each. The other 1142 bytes include 54 of headers and 1024
        // of colour table.
        ASSERT_EQ(file.size(), 1142u + 16 * 10);
        for (int slot = 0; slot < 256; slot++) {
            // Slots 0 to 2 hold the three colours by falling count. Key 0x123 is 291 and has no
            // slot of its own, so unlike the other two colours it appears once.
            std::vector<BYTE> expected = {0, 0, 0, 0};
            if (slot == 0) expected = {17, 34, 51, 0};
            if (slot == 1 || slot == 240) expected = {0, 255, 0, 0};   // key 0x0F0 repeats at slot 240
            if (slot == 2 || slot == 10) expected = {0, 0, 170, 0};    // key 0x00A repeats at slot 10
            EXPECT_EQ(std::vector<BYTE>(file.begin() + 54 + 4 * slot, file.begin() + 58 + 4 * slot), expected)
                << "slot " << slot;
        }
        for (int row = 0; row < 10; row++) {
            std::vector<BYTE> pixels = fileRow(file, row);
            for (int x = 0; x < 16; x++) {
                Levels l = paint(row, x);
                // Levels of 0..15 are scaled by 17 to compare with table bytes. Green stands at
                // slots 1 and 240 and the pixel must name slot 1, because the lower index wins a
                // tie.
                EXPECT_EQ(pixels[x], nearestEntry(file, l.red * 17, l.green * 17, l.blue * 17)) << row << "," << x;
            }
        }
        EXPECT_EQ(colourCache.searches, 3u) << "one search per distinct colour";
    }
}

TEST_F(ColourReduction, ThePageSequentialPassBuildsTheRowsReceptionBuildsFromLines) {
    struct Case {
        WORD dataType;
        int bits;
        WORD width, height;
    } cases[] = {{DataTypeColour8, 1, 32, 7}, {DataTypeColour64, 2, 24, 9}, {DataTypeFullColour, 8, 40, 53}};
    for (const Case& c : cases) {
        // The same painter feeds both sides: the file holds whole planes one after another, while
        // receptionRow passes single lines straight through convertRow. Equal rows mean that the
        // pass gathers the right line of every plane and puts the result in the right place.
        PagePainter paint = [&c](int row, int x) { return pattern(row, x, c.bits); };
        writeRawFile(c.dataType, c.width, c.height, PageSequential, paint);
        ASSERT_EQ(runPasses(), 0) << std::hex << c.dataType;
        std::vector<BYTE> file = readWholeFile(path);
        EXPECT_EQ(file.size(), fileDword(file, 2));
        for (int row = 0; row < c.height; row++)
            ASSERT_EQ(fileRow(file, row), receptionRow(paint, row))
                << std::hex << c.dataType << " row " << std::dec << row;
    }
}

TEST_F(ColourReduction, WhenTheLocalHeapIsSmallTheSplitVariantGivesTheSameFile) {
    // Full colour 2000 wide: a row and its lines need 12000 bytes, the lines alone 6000.
    PagePainter paint = [](int row, int x) { return pattern(row, x, 8); };
    writeRawFile(DataTypeFullColour, 2000, 23, PageSequential, paint);
    // The reference file is made before the heap is lowered, while a row and its lines still fit
    // in one block.
    ASSERT_EQ(runPasses(), 0);
    std::vector<BYTE> nearFile = readWholeFile(path);

    writeRawFile(DataTypeFullColour, 2000, 23, PageSequential, paint);
    // Lower the heap's ceiling until the largest block lies between the two needs.
    UINT largest = largestLocalBlock();
    // The ceiling falls in steps of 256 and the loop stops as soon as the largest block is below
    // 12000. The block is measured after every step, because the ceiling also has to cover what is
    // already allocated.
    for (UINT ceiling = 20000; ceiling > 6000 && largest >= 12000; ceiling -= 256) {
        PlatformSetLocalCeiling(host_, ceiling);
        largest = largestLocalBlock();
    }
    ASSERT_LT(largest, 12000u);
    // The lower limit is the 6000 bytes of lines plus one step of 256. Buffer sizes are tried on a
    // 256-byte grid and must be larger than the need, so a block only just above 6000 might offer
    // no usable size.
    ASSERT_GT(largest, 6256u);
    ResultCode result = runPasses();
    if (!hasOptionUnits(modelProfile)) {
        EXPECT_EQ(result, 162) << "the earlier generation has no split variant";
        return;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(readWholeFile(path), nearFile);
}

TEST_F(ColourReduction, FailuresGiveTheirCodesAndCutTheFileWhenTheFinishingStepRuns) {
    // skip is the number of calls that still succeed before the fault and count the number that
    // then fail, with -1 for every call until the faults are cleared. A file is cut when its
    // header can be read back and its length set, even if the rows could not be read or written.
    // In the cases marked false one of those steps fails, or the passes stop before reaching them.
    struct Case {
        const char* name;
        PlatformFault fault;
        int skip, count;
        ResultCode result;
        bool cut;
    } cases[] = {
        {"first chunk unreadable", FAULT_FILE_READ, 0, 1, 66, true},
        {"a short read", FAULT_FILE_READ_SHORT, 1, 1, 66, true},
        {"rows unwritable", FAULT_FILE_WRITE, 0, -1, 66, true},
        {"header not read back", FAULT_FILE_READ, 3, 1, 66, false},   // three plane reads, then the header
        {"length cannot be set", FAULT_FILE_SET_LENGTH, 0, 1, 66, false},
        {"file cannot be opened", FAULT_FILE_OPEN, 0, 1, 65, false},
        {"no buffer", FAULT_LOCAL_ALLOC, 0, -1, 162, false},
    };
    for (const Case& c : cases) {
        writeRawFile(DataTypeFullColour, 16, 4, PageSequential, [](int row, int x) { return pattern(row, x, 8); });
        // The raw length is taken before the fault is armed; otherwise this read could use up the
        // fault meant for the passes.
        size_t rawLength = readWholeFile(path).size();
        PlatformInjectFault(c.fault, c.skip, c.count);
        EXPECT_EQ(runPasses(), c.result) << c.name;
        // Faults with count -1 last until cleared, so they are removed before the file is read
        // back and the next case writes its own.
        PlatformClearFaults();
        std::vector<BYTE> file = readWholeFile(path);
        // A cut file ends at the length in its own header, while an uncut one keeps the length it
        // had as a raw file.
        EXPECT_EQ(file.size(), c.cut ? fileDword(file, 2) : rawLength) << c.name;
    }
}

TEST_F(ColourReduction, ACancelBeforeThePassReadsNothingAndStillCutsTheFile) {
    struct Case {
        WORD dataType;
        bool cut;   // 256 colours stop in the sampling, before any pass can cut
    } cases[] = {{DataTypeColour64, true}, {DataTypeColour256, false}};
    for (const Case& c : cases) {
        writeRawFile(c.dataType, 16, 4, PageSequential, [](int row, int x) { return pattern(row, x, 2); });
        size_t rawLength = readWholeFile(path).size();
        // A cancelled page returns 129 for both types, whether it stops in the sampling or in the
        // pass.
        EXPECT_EQ(runPasses(true), 129) << std::hex << c.dataType;
        std::vector<BYTE> file = readWholeFile(path);
        EXPECT_EQ(file.size(), c.cut ? fileDword(file, 2) : rawLength) << std::hex << c.dataType;
        // The range ends at the length in the header and not at the end of the file, because an
        // uncut file still has its raw planes behind that point. A set holding just zero means
        // that no byte of the page area was written.
        EXPECT_EQ(std::set<BYTE>(file.begin() + static_cast<long>(dataStart),
                                 file.begin() + static_cast<long>(fileDword(file, 2))),
                  std::set<BYTE>{0})
            << "no row was made";
    }
}

TEST_F(ColourReduction, PassesRefuseWhatTheyCannotWorkOn) {
    writeRawFile(DataTypeFullColour, 16, 4, LineSequential, [](int row, int x) { return pattern(row, x, 8); });
    EXPECT_EQ(reduceLineSequential(path.c_str(), params.data(), info, 0), 162)
        << "only 256 colours have a line-sequential pass";
    EXPECT_EQ(reducePageSequential(path.c_str(), params.data(), 0, 0), 162) << "no header block";
    writeRawFile(DataTypeColour256, 16, 4, LineSequential, [](int row, int x) { return pattern(row, x, 4); });
    // The type and sequence are right this time, but these calls bypass runColourPasses and
    // nothing here has created the cache the pass looks colours up in.
    EXPECT_EQ(reduceLineSequential(path.c_str(), params.data(), info, 0), 162) << "no colour cache";
    // setPage changes the parameters while the file stays as it was, so the refusal comes from the
    // data type. The sampling call below still runs with this grey type.
    setPage(DataTypeGrey256, 16, 4, PageSequential);
    EXPECT_EQ(reducePageSequential(path.c_str(), params.data(), info, 0), 162) << "not a colour type";
    HGLOBAL histogram = GlobalAlloc(GHND, HistogramBytes);
    EXPECT_EQ(sampleHistogram(path.c_str(), params.data(), histogram, PageSequential), 162);
    GlobalFree(histogram);
}
