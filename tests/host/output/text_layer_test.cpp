/*
 * What a searchable PDF is made with, short of reading text: the language
 * names, the pages finished on the document's own thread, and the writer
 * with a text layer keeping its pages as they were.
 */
#include "text_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <sstream>
#include <thread>

#include "background_pages.h"
#include "document_writer.h"
#include "failure.h"
#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::BackgroundPages;
using host::output::Format;

// An empty list in the table stands for a refusal, so the one column gives both the expected
// result and the expected list. The refused texts cover an empty name at either end or in the
// middle, a capital, a space, path characters and a name of 33 letters.
TEST(TextLanguages, AreTesseractsNamesJoinedByPlusAndNothingElse) {
    const struct {
        const char* text;
        std::vector<std::string> languages;   // empty: refused
    } cases[] = {
        {"eng", {"eng"}},
        {"eng+jpn", {"eng", "jpn"}},
        {"chi_sim+jpn_vert+osd", {"chi_sim", "jpn_vert", "osd"}},
        {"", {}},
        {"eng+", {}},
        {"+eng", {}},
        {"eng++jpn", {}},
        {"Eng", {}},
        {"eng jpn", {}},
        {"../eng", {}},
        {"eng/../../x", {}},
        {"abcdefghijklmnopqrstuvwxyz0123456", {}},   // 33 letters: no language is called so
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> languages;
        std::string why;
        // The expected return value comes from the table: "eng+jpn" has two languages and must be
        // accepted, "eng+" has none and must be refused.
        EXPECT_EQ(host::output::parseTextLanguages(c.text, languages, why), !c.languages.empty());
        if (c.languages.empty())
            EXPECT_NE(why.find("is not a list of languages"), std::string::npos) << why;
        else
            EXPECT_EQ(languages, c.languages);
    }
    // The package name is the language behind a fixed prefix, with the underscore turned into a
    // hyphen: chi_sim becomes chi-sim.
    EXPECT_EQ(host::output::languagePackage("chi_sim"), "tesseract-ocr-chi-sim");
    EXPECT_EQ(host::output::languagePackage("jpn"), "tesseract-ocr-jpn");
}

// A task that runs until it is let go.
struct Gate {
    // Both flags are atomic because two threads use them at once: the task sets entered and spins
    // on open, while the test waits for entered and has open set.
    std::atomic<bool> open{false}, entered{false};
    bool pass() {
        entered = true;
        while (!open) std::this_thread::yield();
        // The result is true so that a task can chain its own work and result behind the gate with
        // &&.
        return true;
    }
};

TEST(BackgroundPages, RunInOrderBesideTheCallerWhoWaitsOnlyWhenAPageIsAlreadyWaiting) {
    // With 0 here, the second post has to wait for the page still running. With 1, as in the next
    // test, a second page is taken while the first is held.
    BackgroundPages pages(0);
    Gate first;
    // A plain vector is enough: the caller looks at it while the first page is held at the gate,
    // before its push_back, and again after drain.
    std::vector<int> order;
    std::string why;
    const std::thread::id caller = std::this_thread::get_id();
    // push_back returns nothing, so the comma supplies the true that the task must return. It runs
    // after pass() has let go.
    ASSERT_TRUE(pages.post([&](std::string&) { return first.pass() && (order.push_back(1), true); }, nullptr, why));
    // The caller is free while the first page is finished elsewhere...
    while (!first.entered) std::this_thread::yield();
    EXPECT_TRUE(order.empty());
    // ...and waits for it before it hands over the next, told so on its own thread.
    int calls = 0;
    // The gate is opened in the callback and nowhere else. A post that waited without calling it
    // would hang the test here.
    ASSERT_TRUE(pages.post([&](std::string&) { return order.push_back(2), true; },
                           [&] {
                               EXPECT_EQ(std::this_thread::get_id(), caller);
                               // A plain counter will do, as the callback is expected on the
                               // caller's own thread, which also reads it.
                               ++calls;
                               first.open = true;
                           },
                           why));
    // At least one call, not exactly one: the waiting post may call back again before the first
    // page has ended.
    EXPECT_GE(calls, 1);
    // The second page may still be running when its post returns, so order is complete only after
    // the drain.
    ASSERT_TRUE(pages.drain(nullptr, why)) << why;
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(BackgroundPages, KeepTheFirstFailureAndDropWhatFollows) {
    BackgroundPages pages(1);
    Gate first;
    bool third = false;
    std::string why;
    // The gate holds the failure back until the next page is queued behind it. Otherwise the
    // second post could already meet the failure and return false.
    ASSERT_TRUE(
        pages.post([&](std::string& w) { return first.pass() && host::fail(w, "page 1 failed"); }, nullptr, why));
    ASSERT_TRUE(pages.post([&](std::string&) { return third = true; }, nullptr, why));
    first.open = true;
    EXPECT_FALSE(pages.drain(nullptr, why));
    EXPECT_EQ(why, "page 1 failed");
    EXPECT_FALSE(third) << "a page behind the failure is dropped";
    // The old message is wiped so that the next check proves that post itself reports the first
    // failure again, even after a drain has reported it.
    why.clear();
    EXPECT_FALSE(pages.post([](std::string&) { return true; }, nullptr, why));
    EXPECT_EQ(why, "page 1 failed");
}

TEST(BackgroundPages, LetThePageBeingFinishedEndWhenTheyGo) {
    // The gate, the flag and the opener are declared outside the block because the running task
    // and the opener's lambda refer to them until pages is destroyed and the opener is joined.
    Gate first;
    bool second = false;
    std::thread opener;
    {
        BackgroundPages pages(1);
        std::string why;
        ASSERT_TRUE(pages.post([&](std::string&) { return first.pass(); }, nullptr, why));
        ASSERT_TRUE(pages.post([&](std::string&) { return second = true; }, nullptr, why));
        while (!first.entered) std::this_thread::yield();
        // Another thread has to open the gate, since this one goes on into the destructor of
        // pages, which waits for the page in progress. Opening it after the block would be too
        // late: the destructor would not return.
        opener = std::thread([&] { first.open = true; });
    }
    opener.join();
    EXPECT_FALSE(second);
}

class TextLayerWriterTest : public OutputTest {};

TEST_F(TextLayerWriterTest, AnotherFormatIsRefusedATextLayer) {
    for (Format format : {Format::Pnm, Format::Png, Format::Tiff, Format::Jpeg}) {
        SCOPED_TRACE(host::output::nameOf(format));
        host::output::WriteOptions options;
        options.textLanguages = "eng";
        std::string error;
        // Opening a writer and asking whether one is available must give the same refusal, so that
        // a caller who asks first hears the same reason.
        EXPECT_EQ(host::output::openDocumentWriter(format, 1, options, error), nullptr);
        EXPECT_NE(error.find("only a PDF carries a text layer"), std::string::npos) << error;
        EXPECT_FALSE(host::output::writerAvailable(format, options, error));
        EXPECT_NE(error.find("only a PDF carries a text layer"), std::string::npos) << error;
    }
}

// Pages of every type, size and resolution come out as they would without
// text: in order, each at its size with its image.
TEST_F(TextLayerWriterTest, PagesWithATextLayerAreThePagesWithout) {
    const std::vector<PageRecipe> sheets = {
        {0x0001, 97, 41, 300, 300, 100, 100}, {0x0008, 64, 30, 200, 200, 100, 100},
        {0x0108, 40, 52, 150, 150, 200, 100}, {0x0102, 33, 20, 100, 100, 100, 100},
        {0x0001, 200, 10, 600, 600, 50, 50},
    };
    // Index 0 collects what the plain PDF shows and index 1 what the one with text shows; withText
    // serves as the index.
    std::vector<std::string> seen[2];
    const std::thread::id caller = std::this_thread::get_id();
    for (int withText = 0; withText < 2; ++withText) {
        host::output::WriteOptions options;
        if (withText) options.textLanguages = "eng";
        // The callback has to arrive on the thread that writes the document, with page numbers
        // counted from 1. How often it comes is not checked.
        options.onReading = [&](unsigned page, unsigned) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_TRUE(page >= 1 && page <= sheets.size()) << page;
        };
        const std::string output = path(withText ? "text.pdf" : "plain.pdf");
        ASSERT_EQ(writeDocument(Format::Pdf, sheets, output, options), "");
        // Each image (its object number aside) and each page's size.
        std::istringstream images(runCommand({"pdfimages", "-list", output}).out);
        for (std::string line; std::getline(images, line);) {
            std::istringstream fields(line);
            std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
            // A pdfimages row has 16 columns with the type in the third. The heading has "type"
            // there and the dashed rule is a single field, so both are skipped.
            if (f.size() != 16 || f[2] != "image") continue;
            // Columns 10 and 11 are the object number and its generation. They are dropped because
            // a text layer adds objects of its own, which may shift the numbering without changing
            // an image.
            f.erase(f.begin() + 10, f.begin() + 12);
            std::string kept;
            for (const std::string& field : f) kept += field + " ";
            seen[withText].push_back(kept);
        }
        std::istringstream info(runCommand({"pdfinfo", "-f", "1", "-l", "5", output}).out);
        // With a page range pdfinfo prints a size and a rotation line for each page. The blank in
        // "Page " keeps out the "Pages:" line.
        for (std::string line; std::getline(info, line);)
            if (line.rfind("Page ", 0) == 0) seen[withText].push_back(line);
    }
    // The fixed count comes first because two empty lists would also be equal, for instance if
    // neither tool printed anything usable.
    EXPECT_EQ(seen[0].size(), 15u);   // five images, each page's size and rotation
    EXPECT_EQ(seen[0], seen[1]);
}

}   // namespace
}   // namespace outputtest
