/*
 * kdscan scan end to end: the built tool run as a user runs it against its
 * built-in virtual scanner, its files decoded by Pillow and compared with a
 * rendering of the test chart.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kdscan_run.h"
#include "simulator/document.h"
#include "simulator/scan_pass.h"

namespace {

// The chart as a full-colour reference, sampled at each pixel's centre like
// the scanner samples it, for an area in output pixels at `sampling`
// (dpi times zoom percent: 10000 for 100 dpi at 100 %).
void writeChartReference(const std::string& path, unsigned left, unsigned top, unsigned width, unsigned height,
                         unsigned sampling) {
    // Binary mode matters: a P6 file is a short text header followed by raw bytes, three per
    // pixel, and a pixel byte that equals a newline must stay as it is.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::vector<char> row(3 * width);
    for (unsigned y = 0; y < height; ++y) {
        // The offset is added before the conversion, so pixel 0 of a partial area falls on the
        // same chart position as pixel `top` of a full one. The result holds for the whole row.
        const uint64_t down = simulator::samplePosition(top + y, sampling);
        for (unsigned x = 0; x < width; ++x) {
            simulator::Rgb c = simulator::testChartColour(simulator::samplePosition(left + x, sampling), down);
            row[3 * x] = static_cast<char>(c.r);
            row[3 * x + 1] = static_cast<char>(c.g);
            row[3 * x + 2] = static_cast<char>(c.b);
        }
        // Rows follow each other without padding, width times three bytes each, as P6 wants. The
        // one buffer is overwritten for the next row.
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// Gives the first line of the checker's answer, such as "64 8 1", whose first two numbers are
// width and height. A file that cannot be read gives a text no size matches, so the failed
// comparison shows the reason.
std::string sizeOf(const std::string& path) {
    RunResult r = runChecker({"size", path});
    return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "unreadable: " + r.err;
}

class ScanEndToEnd : public ::testing::Test {
protected:
    // Puts the subcommand in front and runs the tool in the scratch directory, so a relative
    // output name lands there too. `input` holds the answers to the tool's prompts.
    RunResult scan(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> words = {"scan"};
        words.insert(words.end(), args.begin(), args.end());
        return runKdscan(dir_.path(), words, input);
    }
    // GoogleTest builds a new fixture for each test, so names() lists just what the runs of that
    // one test left behind.
    ScratchDirectory dir_;
};

// Rows of the chart inside its frame at 100 dpi (to 285 mm); below is white.
constexpr const char* FeatureRows = "1123";

}   // namespace

TEST_F(ScanEndToEnd, EveryImageTypeShowsTheTestChartOverTheWholeTable) {
    // 100 * 100 is 100 dpi at 100 %. The table is 850 pixels wide at this resolution and the width
    // must be a multiple of 8, which leaves 106 * 8 = 848. One full-colour reference serves all
    // eight types, as the checker is told which type to expect.
    writeChartReference(dir_ / "chart.ppm", 0, 0, 848, 1169, 100 * 100);
    const char* types[] = {"full", "256", "64", "8", "grey256", "grey16", "grey4", "mono"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        const std::string file = dir_ / (std::string("page-") + type + ".bmp");
        RunResult r = scan({"--type", type, file});
        ASSERT_EQ(r.status, 0) << r.err;
        // "848 1169" is eight characters long, so the cut leaves out whatever follows the height
        // on that line.
        EXPECT_EQ(sizeOf(file).substr(0, 8), "848 1169")
            << "the whole document table at 100 dpi, width a multiple of 8";
        RunResult check = runChecker({"compare", type, file, dir_ / "chart.ppm", FeatureRows});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
    }
}

TEST_F(ScanEndToEnd, PageSequentialColourShowsTheChartToo) {
    writeChartReference(dir_ / "chart.ppm", 0, 0, 848, 1169, 100 * 100);
    const std::string file = dir_ / "page.bmp";
    // No type is given, yet the page is compared as "full", the default. The colours sent one page
    // after another must be put together to match the same reference as before.
    RunResult r = scan({"--sequence", "page", file});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult check = runChecker({"compare", "full", file, dir_ / "chart.ppm", FeatureRows});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(ScanEndToEnd, MillimetreAreaAndZoomSelectThatPartOfTheChart) {
    // 10 mm in at 150 dpi and 200 %: 300 output pixels per inch.
    const std::string file = dir_ / "part.bmp";
    RunResult r = scan({"--resolution", "150", "--zoom", "200", "-l", "10", "-t", "12", "-x", "60", "-y", "30", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // left 10 mm = 118 px, top 12 mm = 142 px, width 60 mm = 709 -> 704, height 30 mm = 354
    EXPECT_EQ(sizeOf(file).substr(0, 7), "704 354");
    // The offsets are in output pixels: 10 mm / 25.4 * 300 = 118.1 and 12 mm / 25.4 * 300 = 141.7,
    // rounded to 118 and 142. The sampling is 150 * 200 = 30000, three times as fine as at 100 dpi
    // and 100 %. No rows are named for the checker, as the area ends at 42 mm, well inside the
    // frame.
    writeChartReference(dir_ / "part.ppm", 118, 142, 704, 354, 150 * 200);
    RunResult check = runChecker({"compare", "full", file, dir_ / "part.ppm"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(ScanEndToEnd, AThreePageFeederRunMakesThreeFiles) {
    // As many sheets are loaded as pages are asked for, so the count ends the run and not an empty
    // feeder. Numbering starts at 7 and gives 7, 8 and 9.
    RunResult r = scan({"-d", "sim:sheets=3", "--source", "adf", "--type", "grey16", "--area", "0,0,256,64",
                        "--batch=sheet-%d.bmp", "--batch-start", "7", "--batch-count", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"sheet-7.bmp", "sheet-8.bmp", "sheet-9.bmp"})
        EXPECT_EQ(sizeOf(dir_ / name).substr(0, 6), "256 64") << name;
    // The names were checked one by one above; the count shows that nothing else, such as a fourth
    // page or an intermediate file, was left.
    EXPECT_EQ(dir_.names().size(), 3u);
}

TEST_F(ScanEndToEnd, AnEmptyFeederEndsTheRunCleanly) {
    // Five pages are asked for with two sheets loaded. Running out after at least one page counts
    // as success, and the pages scanned so far stay.
    RunResult r = scan({"-d", "sim:sheets=2", "--source", "adf", "--type", "mono", "--area", "0,0,64,16",
                        "--batch=p%d.bmp", "--batch-count", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("feeder is empty after 2 pages"), std::string::npos) << r.err;
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"p1.bmp", "p2.bmp"}));
    // An empty feeder before the first page is a failure, with its reason.
    RunResult none = scan({"-d", "sim:sheets=0", "--source", "adf", "--area", "0,0,64,16", "empty.bmp"});
    // Status 1 is a scan that failed, as against 2 for a wrong command line. Result 81 is the
    // driver's code for a feeder that is not ready.
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("result 81"), std::string::npos) << none.err;
    EXPECT_FALSE(fileExists(dir_ / "empty.bmp"));
}

TEST_F(ScanEndToEnd, PagesByHandAreAskedForOnTheTerminal) {
    // The two input lines answer two prompts: the empty one accepts page 2 and q declines page 3.
    // Page 1 is scanned without asking; a prompt for it would use up the first line and leave one
    // page instead of two.
    RunResult r = scan({"--type", "mono", "--area", "0,0,64,16", "--batch=hand-%d.bmp", "--batch-count", "3"}, "\nq\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"hand-1.bmp", "hand-2.bmp"})) << r.err;
    EXPECT_NE(r.err.find("Place page 2 of 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Place page 3 of 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stopped after 2 pages"), std::string::npos) << r.err;
}

TEST_F(ScanEndToEnd, FormatBmpEqualsTheConvertersOutput) {
    for (const char* type : {"full", "grey4", "64"}) {
        SCOPED_TRACE(type);
        // Each type gets a directory of its own, since the exact list of files is checked at the
        // end of each round.
        ScratchDirectory dir;
        const std::vector<std::string> common = {"scan", "--type", type, "--area", "16,100,200,120"};
        std::vector<std::string> asScan = common, asBmp = common;
        asScan.insert(asScan.end(), {"--format", "scan", dir / "scan.bmp"});
        asBmp.insert(asBmp.end(), {"--format", "bmp", dir / "plain.bmp"});
        ASSERT_EQ(runKdscan(dir.path(), asScan).status, 0);
        RunResult r = runKdscan(dir.path(), asBmp);
        ASSERT_EQ(r.status, 0) << r.err;
        // The `scan` format keeps the file as the scan tool writes it. Converting that file by
        // hand must give, byte for byte, what --format bmp gives in one step.
        ASSERT_EQ(runKdscan(dir.path(), {"convert", dir / "scan.bmp", dir / "converted.bmp"}).status, 0);
        EXPECT_EQ(readFile(dir / "plain.bmp"), readFile(dir / "converted.bmp"));
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"converted.bmp", "plain.bmp", "scan.bmp"}))
            << "the intermediate file is removed";
    }
}

TEST_F(ScanEndToEnd, FormatPngDecodesToTheSamePixels) {
    for (const char* type : {"full", "256", "8", "grey16", "grey4", "mono"}) {
        SCOPED_TRACE(type);
        const std::string scanFile = dir_ / (std::string(type) + ".bmp"), png = dir_ / (std::string(type) + ".png");
        const std::vector<std::string> area = {"--type", type, "--area", "8,90,200,150"};
        // Both lists ask for the same type and area and differ in format and file name alone. The
        // two files come from separate scans, which can be compared because the virtual scanner
        // shows the same chart each time.
        std::vector<std::string> a = area, b = area;
        a.push_back(scanFile);
        b.insert(b.end(), {"--format", "png", png});
        ASSERT_EQ(scan(a).status, 0);
        RunResult r = scan(b);
        ASSERT_EQ(r.status, 0) << r.err;
        // The files differ in format, so their decoded pixels are compared and not their bytes.
        RunResult same = runChecker({"same-pixels", scanFile, png});
        EXPECT_EQ(same.status, 0) << same.out << same.err;
    }
}

TEST_F(ScanEndToEnd, CtrlCDuringAPageCancelsItAndTheNextScanWorks) {
    // A slow link keeps the page in reception long enough to interrupt it.
    RunResult r = runKdscanInterrupted(dir_.path(), {"scan", "-p", "-d", "sim:fault=delay:30", "slow.bmp"}, "%");
    // 130 is the usual exit status for an interrupted program: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("cancelled and not kept"), std::string::npos) << r.err;
    EXPECT_TRUE(dir_.names().empty()) << "no file, no scratch file";
    // A new run without the slow link shows that the cancelled one left nothing behind that blocks
    // the next.
    RunResult again = scan({"--type", "mono", "again.bmp"});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(ScanEndToEnd, CtrlCDuringAPagesLastBlockKeepsThePageAndEndsTheRun) {
    // A page of eight lines comes in one block, which ends the page: a
    // cancel asked for while it arrives is not acted on by the driver.
    RunResult r = runKdscanInterrupted(dir_.path(),
                                       {"scan", "-p", "--type", "mono", "--area", "0,0,64,8", "-d",
                                        "sim:fault=delay:300", "--batch=page%d.bmp", "--batch-count", "3"},
                                       "%");
    // The status still tells of the interrupt although the page was kept, so a calling script can
    // see that the batch of three was cut short.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("too late"), std::string::npos) << r.err;
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"page1.bmp"}) << "the page is kept and no further page started";
    EXPECT_EQ(sizeOf(dir_ / "page1.bmp"), "64 8 1");
}

TEST_F(ScanEndToEnd, CtrlCWithAFormatLeavesNoScratchFile) {
    // With another format the scan first goes to an intermediate file. An interrupt must remove
    // that one as well as any unfinished PNG, hence the empty directory.
    RunResult r = runKdscanInterrupted(dir_.path(),
                                       {"scan", "-p", "-d", "sim:fault=delay:30", "--format", "png", "slow.png"}, "%");
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(ScanEndToEnd, ARejectedOptionSetSaysWhichValueIsOutOfRange) {
    struct Case {
        std::vector<std::string> args;
        // The texts also fix the order of the checks. 852 is both too wide and not a multiple of
        // 8, and the multiple is what gets reported; 856 is 107 * 8, passes that check and so
        // meets the range 8..850.
        const char* said;
    } cases[] = {
        {{"--resolution", "800"}, "horizontal resolution 800 dpi is not offered by KD-7310"},
        {{"--model", "KD-5220", "--resolution-y", "600"}, "vertical resolution 600 dpi is not offered by KD-5220"},
        {{"--zoom-x", "201"}, "horizontal zoom 201 % is outside 50..200"},
        {{"--area", "0,0,852,100"}, "area width 852 is not a multiple of 8"},
        {{"--area", "0,0,856,100"}, "area width 856 is outside 8..850"},
        {{"--area", "0,1169,64,1"}, "area top 1169 is beyond 1168"},
        {{"--source", "tpu", "--area", "0,0,512,16"}, "area width 512 is outside 8..500"},
        {{"--brightness", "-4"}, "brightness -4 is outside -3..3"},
        {{"--model", "KD-5210", "--halftone", "dither-a"}, "halftone code 128 is not offered by KD-5210"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The output name is added to every case, so that the option under test is the one thing
        // wrong with the command line.
        args.push_back(dir_ / "rejected.bmp");
        RunResult r = scan(args);
        EXPECT_EQ(r.status, 2) << "a value the model lacks is a usage error: " << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // The message carries result 1, the code for rejected parameters, while the process exits
        // with 2. The two numbers are separate and both are checked.
        EXPECT_NE(r.err.find("result 1:"), std::string::npos) << r.err;
    }
    // One look after the loop is enough: all cases share the directory, so a file written by any
    // of them would still be there.
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(ScanEndToEnd, UsageErrorsExitWithTwoAndScanNothing) {
    // A batch pattern needs exactly one %d. "p%%d.bmp" has none, since %% is a literal percent
    // sign followed by a plain d. The others mix unknown values, missing or surplus file names, an
    // area given in two ways, and a batch count that is zero or has no pattern.
    const std::vector<std::vector<std::string>> lines = {
        {"--batch=page-%s.bmp"},
        {"--batch=%n%d.bmp"},
        {"--batch=p%d-%d.bmp"},
        {"--batch=page.bmp"},
        {"--batch=p%%d.bmp"},
        {"--type", "sepia", "a.bmp"},
        {"--format", "gif", "a.gif"},
        {""},
        {"a.bmp", "b.bmp"},
        {"--brightness", "many", "a.bmp"},
        {"--area", "1,2,3", "a.bmp"},
        {"--area", "0,0,64,64", "-l", "5", "a.bmp"},
        {"--batch-count", "0", "--batch=p%d.bmp"},
        {"--batch-count", "2", "one.png"},
        {"-d", "carrier-pigeon", "a.bmp"},
    };
    for (const auto& line : lines) {
        RunResult r = scan(line);
        EXPECT_EQ(r.status, 2) << (line.empty() ? "" : line[0]) << "\n" << r.err;
    }
    EXPECT_TRUE(dir_.names().empty());
}

TEST_F(ScanEndToEnd, HelpListsWhatTheChosenModelAccepts) {
    RunResult earlier = scan({"--help", "--model", "KD-5220"});
    ASSERT_EQ(earlier.status, 0);
    // The line break at the end of the expected text pins 400 as the last resolution, so a list
    // running on to 600 would not match.
    EXPECT_NE(earlier.out.find("50 72 80 90 100 120 144 150 160 180 200 240 300 320 360 400\n"), std::string::npos)
        << earlier.out;
    EXPECT_EQ(earlier.out.find("dither"), std::string::npos) << "the earlier generation has four halftones";
    EXPECT_EQ(earlier.out.find("--sharpness"), std::string::npos);
    // Without --model the help describes the default, KD-7310, which has the transparency unit and
    // the sharpness option that the earlier model lacks.
    RunResult newer = scan({"--help"});
    EXPECT_NE(newer.out.find("flatbed|adf|tpu"), std::string::npos) << newer.out;
    EXPECT_NE(newer.out.find("--sharpness"), std::string::npos);
}

TEST_F(ScanEndToEnd, SavedParametersScanTheSameAgain) {
    RunResult first =
        scan({"--type", "grey256", "--area", "0,40,128,64", "--save-params", dir_ / "block", dir_ / "a.bmp"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readFile(dir_ / "block").size(), 64u);
    // The second run is given no type or area. They have to come from the saved block, or the
    // default full-colour page would be scanned and the files would differ.
    RunResult again = scan({"--params", dir_ / "block", dir_ / "b.bmp"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(dir_ / "a.bmp"), readFile(dir_ / "b.bmp"));
}

TEST_F(ScanEndToEnd, ListShowsTheModelsAndWhatAnswersOnTheDevice) {
    // -L stands in place of the scan command, so the fixture's scan() cannot be used. The / binds
    // tighter than the +, so the socket path is joined first and then gets its "unix:" prefix.
    RunResult r = runKdscan(dir_.path(), {"-L", "-d", "unix:" + dir_ / "none.sock"});
    // The failing device sets the exit status, but the models are still expected in the output:
    // the list does not depend on a scanner being there.
    EXPECT_EQ(r.status, 1) << "nothing answers on a socket that does not exist";
    for (const char* model : {"KD-7310", "KD-7320", "KD-5210", "KD-5220"})
        EXPECT_NE(r.out.find(model), std::string::npos);
    EXPECT_NE(r.out.find("device unix:" + dir_ / "none.sock"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("none.sock: no such file or directory"), std::string::npos) << r.out;
}
