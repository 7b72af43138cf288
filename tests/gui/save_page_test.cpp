/*
 * The window's Save As with a searchable PDF: a page the driver scanned,
 * saved through savePage, its text read back by poppler's pdftotext.
 */
#include "save_page.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/kdscan_run.h"

namespace {

class SavePage : public ::testing::Test {
protected:
    void SetUp() override {
        // The chart's largest pangram at 300 dpi, in the driver's own format.
        RunResult r = runKdscan(dir_.path(), {"scan", "--mode", "grey", "--resolution", "300", "--area",
                                              "0,2400,2400,160", "--format", "scan", "page.scan"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string textOf(const std::string& pdf) {
        return runProgram("/usr/bin/pdftotext", dir_.path(), {"-raw", pdf, "-"}).out;
    }
    ScratchDirectory dir_;
};

TEST_F(SavePage, ASearchablePdfHasThePagesTextAndOtherFormatsAreAsBefore) {
    std::string error;
    ASSERT_TRUE(host::gui::savePage(dir_ / "page.scan", dir_ / "text.pdf", error, host::gui::SearchableLanguages,
                                    [](unsigned percent) { EXPECT_LE(percent, 100u); }))
        << error;
    EXPECT_NE(textOf("text.pdf").find("The quick brown fox jumps over the lazy dog"), std::string::npos);
    ASSERT_TRUE(host::gui::savePage(dir_ / "page.scan", dir_ / "plain.pdf", error)) << error;
    EXPECT_EQ(textOf("plain.pdf").find_first_not_of("\n\f"), std::string::npos);
    // The choice is for PDF: a PNG is written as it always is.
    ASSERT_TRUE(host::gui::savePage(dir_ / "page.scan", dir_ / "page.png", error, host::gui::SearchableLanguages))
        << error;
    EXPECT_TRUE(fileExists(dir_ / "page.png"));
}

TEST_F(SavePage, MissingLanguageDataNamesItsPackageAndSavesNothing) {
    const std::string empty = dir_ / "tessdata";
    ASSERT_EQ(system(("mkdir '" + empty + "'").c_str()), 0);
    setenv("TESSDATA_PREFIX", empty.c_str(), 1);
    std::string error;
    EXPECT_FALSE(host::gui::savePage(dir_ / "page.scan", dir_ / "text.pdf", error, "eng+jpn"));
    unsetenv("TESSDATA_PREFIX");
    EXPECT_NE(error.find("install the Debian package tesseract-ocr-eng"), std::string::npos) << error;
    EXPECT_FALSE(fileExists(dir_ / "text.pdf"));
}

}   // namespace
