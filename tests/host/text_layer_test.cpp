/*
 * Searchable PDFs end to end: kdscan scan --ocr on the test chart, the
 * text layer read back by poppler (pdftotext, its -bbox word boxes) and
 * each word's box compared with where the chart prints that word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "kdscan_run.h"
#include "simulator/test_chart.h"

namespace {

constexpr double MmPerPoint = 25.4 / 72;

struct Box {
    double left, top, right, bottom;   // millimetres from the page's top left corner
};

struct PdfWord {
    std::string text;
    Box box;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.top << " - " << b.right << ", " << b.bottom << " mm]";
}

// The words of one page as pdftotext -bbox gives them.
std::vector<PdfWord> wordsOn(const std::string& directory, const std::string& pdf, int page) {
    const std::string p = std::to_string(page);
    RunResult r = runProgram("/usr/bin/pdftotext", directory, {"-bbox", "-f", p, "-l", p, pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5],
                         {std::stod(m[1]) * MmPerPoint, std::stod(m[2]) * MmPerPoint, std::stod(m[3]) * MmPerPoint,
                          std::stod(m[4]) * MmPerPoint}});
    }
    return words;
}

// The text of the document (or of one page) in the order it was written,
// which is the reading order the recogniser found.
std::string textOf(const std::string& directory, const std::string& pdf, int page = 0) {
    std::vector<std::string> args = {"-raw"};
    if (page) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    args.insert(args.end(), {pdf, "-"});
    RunResult r = runProgram("/usr/bin/pdftotext", directory, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Where the chart prints the n-th word (words split at spaces) of a line:
// its character cells, GlyphRows dots high.
Box printedWord(int line, int n) {
    const simulator::chart::TextLine& text = simulator::chart::TextLines[line];
    double column = 0, start = -1, end = -1;
    int word = 0;
    for (char32_t c : simulator::chart::codePoints(text.utf8)) {
        if (c == U' ') {
            if (word == n) end = column;
            ++word;
        } else if (word == n && start < 0) {
            start = column;
        }
        column += simulator::chart::glyphColumns(c);
    }
    if (end < 0) end = column;
    return {text.leftMm + start * text.dotMm, text.topMm, text.leftMm + end * text.dotMm,
            text.topMm + simulator::chart::GlyphRows * text.dotMm};
}

// A word's box lies over the printed word: its middle inside the printed
// cells, itself inside them but for a fifth of their height (a millimetre
// at least), and most of their width.
bool liesOver(const Box& box, const Box& printed) {
    const double middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    const double slack = std::max(1.0, 0.2 * (printed.bottom - printed.top));
    return middleX > printed.left && middleX < printed.right && middleY > printed.top && middleY < printed.bottom &&
           box.left > printed.left - slack && box.right < printed.right + slack && box.top > printed.top - slack &&
           box.bottom < printed.bottom + slack && box.right - box.left > 0.6 * (printed.right - printed.left);
}

class TextLayer : public ::testing::Test {
protected:
    RunResult scan(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"scan"};
        words.insert(words.end(), args.begin(), args.end());
        return runKdscan(dir_.path(), words);
    }
    ScratchDirectory dir_;
};

}   // namespace

TEST_F(TextLayer, TheChartsWordsAreFoundWhereTheyArePrinted) {
    RunResult r = scan({"--mode", "grey", "--resolution", "300", "--ocr", "eng+jpn", "chart.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<PdfWord> words = wordsOn(dir_.path(), "chart.pdf", 1);
    // (line of the chart, its words to find): the title, the largest and a
    // smaller pangram, the footnote.
    const std::vector<std::pair<int, std::vector<int>>> wanted = {
        {0, {0, 1, 2, 3}}, {2, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {4, {1, 2, 4, 7}}, {10, {0, 2, 7, 10}}};
    for (const auto& [line, numbers] : wanted) {
        std::istringstream split(simulator::chart::TextLines[line].utf8);
        std::vector<std::string> lineWords{std::istream_iterator<std::string>(split), {}};
        for (int n : numbers) {
            const Box printed = printedWord(line, n);
            bool found = false;
            for (const PdfWord& w : words) found = found || (w.text == lineWords[n] && liesOver(w.box, printed));
            EXPECT_TRUE(found) << "'" << lineWords[n] << "' over " << printed;
        }
    }

    // The Japanese line at 0.25 mm a dot: its text, every word read on it
    // within its printed extent.
    EXPECT_NE(textOf(dir_.path(), "chart.pdf").find("日本語の文字と細かい線"), std::string::npos);
    const Box line = printedWord(5, 0), lineEnd = printedWord(5, 1);
    std::string onLine;
    for (const PdfWord& w : words) {
        const double middleY = (w.box.top + w.box.bottom) / 2;
        if (middleY < line.top || middleY > line.bottom) continue;
        onLine += w.text;
        EXPECT_TRUE(w.box.left > line.left - 1 && w.box.right < lineEnd.right + 1 && w.box.top > line.top - 1 &&
                    w.box.bottom < line.bottom + 1)
            << w.text << " " << w.box;
    }
    EXPECT_NE(onLine.find("日本語の文字と細かい線"), std::string::npos) << onLine;
}

TEST_F(TextLayer, PagesWithoutTextHaveNoText) {
    // A white sheet, 8.5 x 11 in at 100 dpi.
    {
        std::ofstream white(dir_ / "white.pgm", std::ios::binary);
        white << "P5\n850 1100\n255\n" << std::string(850 * 1100, '\xff');
    }
    const std::vector<std::vector<std::string>> runs = {
        {"--mode", "grey", "--resolution", "300", "plain.pdf"},
        {"-d", "sim:image=" + dir_ / "white.pgm", "--mode", "grey", "--resolution", "300", "--ocr", "eng+jpn",
         "plain.pdf"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[args.size() - 2]);
        RunResult r = scan(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(textOf(dir_.path(), "plain.pdf").find_first_not_of(" \n\f"), std::string::npos);
        RunResult images = runProgram("/usr/bin/pdfimages", dir_.path(), {"-list", "plain.pdf"});
        EXPECT_NE(images.out.find("\n   1     0 image"), std::string::npos) << "the page keeps its image";
    }
}

TEST_F(TextLayer, EveryImageTypeIsRead) {
    for (const char* type : {"mono", "grey16", "256", "full"}) {
        SCOPED_TRACE(type);
        RunResult r = scan({"--type", type, "--resolution", "300", "--ocr", "eng", "page.pdf"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(textOf(dir_.path(), "page.pdf").find("The quick brown fox jumps over the lazy dog"),
                  std::string::npos);
    }
}

TEST_F(TextLayer, AFeederRunGivesEveryPageItsText) {
    RunResult r = scan({"-d", "sim:unit=adf,sheets=3", "--source", "adf", "--mode", "grey", "--resolution", "300",
                        "--ocr", "eng+jpn", "-p", "run.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult info = runProgram("/usr/bin/pdfinfo", dir_.path(), {"run.pdf"});
    EXPECT_NE(info.out.find("Pages:           3\n"), std::string::npos) << info.out;
    for (int page = 1; page <= 3; ++page) {
        const std::string text = textOf(dir_.path(), "run.pdf", page);
        EXPECT_NE(text.find("The quick brown fox jumps over the lazy dog"), std::string::npos) << page;
        EXPECT_NE(text.find("日本語の文字と細かい線"), std::string::npos) << page;
    }
    // The last page's text is read while nothing else goes on: that shows, as that page's.
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(page 3 \[[#.]+\] +[0-9]+% reading the text)"))) << r.err;
}

TEST_F(TextLayer, RefusalsNameTheirCauseAndScanNothing) {
    // Language data looked for in an empty directory.
    const std::string empty = dir_.path() + ".tessdata";
    ASSERT_EQ(system(("mkdir -p '" + empty + "'").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--ocr", "eng", "page.tif"}, 2, "--ocr makes searchable PDFs; a tiff file carries no text"},
        {{"--ocr", "eng", "--format", "png"}, 2, "a png file carries no text"},
        {{"--ocr", "../eng", "page.pdf"}, 2, "'../eng' is not a list of languages"},
        {{"--ocr", "eng+", "page.pdf"}, 2, "'eng+' is not a list of languages"},
        {{"--ocr", "eng", "page.pdf"}, 1, "install the Debian package tesseract-ocr-eng"},
        {{"--ocr", "chi_sim", "page.pdf"}, 1, "install the Debian package tesseract-ocr-chi-sim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        std::vector<std::string> args = {"TESSDATA_PREFIX=" + empty, kdscanPath(), "scan"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runProgram("/usr/bin/env", dir_.path(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(dir_.names().empty());
    }
    system(("rm -rf '" + empty + "'").c_str());
}
