/*
 * kdscan gui on a virtual X server, used through the real window as a person
 * uses it (XTest clicks and keys), once per generation: the model chosen from
 * the File menu (the window starts on the other generation), the setup
 * dialog opened, a preview taken with its mnemonic, the area narrowed by
 * dragging the frame's left handle, OK pressed with Return, a batch acquired
 * with its progress, the second page cancelled at the next-page prompt, a
 * name kdscan cannot write refused in a message box, the page saved as PNG
 * (as wide as the dragged area), the wheel in the page view, and the window
 * closed from outside; and the window closed while a page is scanned.  The
 * screenshots --screenshot takes show when each dialog opened and closed.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <thread>

#include "host/kdscan_run.h"
#include "x_server.h"

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

// Where the host window's menu and its items are on the 800 x 600 screen at scale 1.
constexpr int MenuY = 31, FileX = 25, ViewX = 75, ItemX = 60;
int itemY(int index) { return 53 + index * 18; }
constexpr int SetupItem = 5, AcquireItem = 6, AcquireBatchItem = 7, SaveAsItem = 8, SaveAllAsItem = 9, ZoomInItem = 0;
constexpr int PageX = 123, PageItemX = 150, MoveUpItem = 0;

// The page list right of the view: a heading row, then one row per page.
constexpr int ListLeft = 630, ListRight = 797;
int rowY(int index) { return 69 + index * 18; }   // the middle of a page's row
// The page view inside its border, and its own scroll bars when they show.
constexpr int ViewLeft = 4, ViewTop = 42, ViewRight = 628, ViewBottom = 576, Bar = 17;
constexpr int VerticalBarX = ViewRight - Bar / 2, HorizontalBarY = ViewBottom - Bar / 2;
// The status line.
constexpr int StatusTop = 578, StatusHeight = 18;

// One model of each generation, the window started on a model of the other,
// and where its setup dialog's preview shows the left handle of the frame
// (the whole table is selected when the dialog first opens).
struct Generation {
    const char* model;
    int menuIndex;   // its Select Scanner item
    const char* startModel;
    int handleX, handleY;
    int previewX, previewY, previewWidth, previewHeight;
};
const Generation Generations[] = {
    {"KD-7310", 0, "KD-5220", 409, 225, 412, 84, 200, 270},
    {"KD-5210", 2, "KD-7320", 400, 237, 403, 97, 200, 270},
};
void PrintTo(const Generation& g, std::ostream* out) { *out << g.model; }

// The drag, in screen pixels of the preview (50 dpi at 50 %), and what it
// takes off a page at 100 dpi and 100 %: 4 output pixels for each.
constexpr int DragPixels = 60, OutputPixelsPerPreviewPixel = 4;

// The names in a directory, sorted, without those starting with a dot.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int shotCount(const std::string& directory, const std::string& event) {
    int n = 0;
    for (const std::string& name : namesIn(directory)) n += name.find(event) != std::string::npos;
    return n;
}

bool hasShot(const std::string& directory, const std::string& event) { return shotCount(directory, event) > 0; }

// The first number after `label` in the output of a command (pdfinfo, tiffinfo), -1 when none.
int numberAfter(const std::string& command, const std::string& label) {
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        pclose(p);
    }
    size_t at = output.find(label);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + label.size());
}

int tiffPages(const std::string& path) {
    std::string output;
    int pages = 0;
    if (FILE* p = popen(("tiffinfo " + path + " 2>/dev/null").c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, p))
            if (std::strstr(line, "TIFF Directory at offset")) ++pages;
        pclose(p);
    }
    return pages;
}

unsigned pngWidth(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    return b(16) << 24 | b(17) << 16 | b(18) << 8 | b(19);
}

class GuiSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
        ASSERT_TRUE(server_.open(dir_.path())) << "no Xvfb display could be started";
        // kdscan's saved settings and its scratch files stay with this test.
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ASSERT_EQ(mkdir((dir_ / "tmp").c_str(), 0700), 0);
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (kdscan_ > 0) finishProgram(kdscan_, 0s);
    }

    Window startGui(const std::string& model, const std::vector<std::string>& more = {}) {
        std::vector<std::string> words = {kdscanPath(), "gui", "--model",      model,
                                          "--scale",    "1",   "--screenshot", shots()};
        words.insert(words.end(), more.begin(), more.end());
        kdscan_ = startProgram(words, server_.name(), dir_.path(), dir_ / "out.txt", dir_ / "err.txt");
        Window found = 0;
        waitUntil(
            [&] { return (found = server_.windowNamed("kdscan - " + model)) != 0 && server_.colours(found, 4) >= 4; },
            15s);
        window_ = found;
        return found;
    }

    // A menu's item clicked once its drop-down shows under the title.
    void choose(int menuX, int item, int itemX = ItemX) {
        auto dropDown = [&] {
            return server_.pixels(window_, itemX - 20, itemY(0) - 8, 40, itemY(item) - itemY(0) + 16);
        };
        const std::vector<unsigned long> closed = dropDown();
        server_.moveTo(menuX, MenuY);
        server_.click(1);
        waitUntil([&] { return dropDown() != closed; }, 10s);
        std::this_thread::sleep_for(100ms);
        server_.moveTo(itemX, itemY(item));
        server_.click(1);
    }

    // Save As (or Save All As) with a name typed once its window shows.
    void saveAs(const std::string& name, int item = SaveAsItem) {
        // The middle of the screen, where the window will show, once whatever was there is drawn.
        std::vector<unsigned long> middle = server_.pixels(window_, 200, 240, 400, 120);
        waitUntil(
            [&] {
                std::this_thread::sleep_for(300ms);
                std::vector<unsigned long> now = server_.pixels(window_, 200, 240, 400, 120);
                bool still = now == middle;
                middle = std::move(now);
                return still;
            },
            10s);
        choose(FileX, item);
        waitUntil([&] { return server_.pixels(window_, 200, 240, 400, 120) != middle; }, 10s);
        std::this_thread::sleep_for(300ms);
        server_.type(name);   // replaces the name offered, which is selected
        server_.tap("Return");
    }

    // True once the rectangle has changed from `before` and then held still for a moment.
    bool changesAndSettles(Window window, const Generation& g, const std::vector<unsigned long>& before) {
        auto now = [&] { return server_.pixels(window, g.previewX, g.previewY, g.previewWidth, g.previewHeight); };
        if (!waitUntil([&] { return now() != before; }, 20s)) return false;
        std::vector<unsigned long> last = now();
        return waitUntil(
            [&] {
                std::this_thread::sleep_for(300ms);
                std::vector<unsigned long> next = now();
                bool still = next == last;
                last = std::move(next);
                return still;
            },
            20s);
    }

    // Waits for the prompt to show, then answers it with the key.
    bool answerPrompt(int nth, const char* key) {
        if (!waitUntil([&] { return shotCount(shots(), "open-prompt") >= nth; }, 60s)) return false;
        std::this_thread::sleep_for(300ms);
        server_.tap(key);
        return waitUntil([&] { return shotCount(shots(), "close-prompt") >= nth; }, 10s);
    }

    // A copy of the window for the person reading the test's report, where KD_GUI_SHOTS names a directory.
    void keepScreenshot(Window window, const std::string& name) {
        const char* keep = std::getenv("KD_GUI_SHOTS");
        if (keep && *keep) server_.savePng(window, std::string(keep) + "/" + name + ".png");
    }

    std::vector<unsigned long> viewPixels(Window window, int right = ViewRight - Bar, int bottom = ViewBottom - Bar) {
        return server_.pixels(window, ViewLeft, ViewTop, right - ViewLeft, bottom - ViewTop);
    }

    // True once the view has changed from `before` and then held still for a moment.
    bool viewSettlesOtherThan(Window window, const std::vector<unsigned long>& before) {
        std::vector<unsigned long> last;
        return waitUntil(
            [&] {
                std::vector<unsigned long> now = viewPixels(window);
                bool settled = now != before && now == last;
                last = std::move(now);
                if (!settled) std::this_thread::sleep_for(200ms);
                return settled;
            },
            20s);
    }

    // The text part of a page's row, after its position ("1: ").
    std::vector<unsigned long> rowText(Window window, int index) {
        return server_.pixels(window, ListLeft + 28, rowY(index) - 8, ListRight - ListLeft - 28, 16);
    }

    std::string shots() const { return dir_ / "shots"; }
    std::string errors() const { return readFile(dir_ / "err.txt"); }

    ScratchDirectory dir_;
    XServer server_;
    pid_t kdscan_ = -1;
    Window window_ = 0;   // kdscan's, once startGui found it
};

class GuiWorkflow : public GuiSession, public ::testing::WithParamInterface<Generation> {};

TEST_P(GuiWorkflow, TheWholeScanFromChoosingTheModelToSavingTheDraggedAreaAsPng) {
    const Generation& g = GetParam();
    Window window = startGui(g.startModel);
    ASSERT_NE(window, 0u) << errors();

    // The model from the File menu: the title follows.
    choose(FileX, g.menuIndex);
    ASSERT_TRUE(waitUntil([&] { return server_.titleOf(window) == std::string("kdscan - ") + g.model; }, 10s))
        << "the title is '" << server_.titleOf(window) << "'\n"
        << errors();

    // Setup, a preview by its mnemonic, the frame's left edge dragged right, OK.
    choose(FileX, SetupItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-setup"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);
    std::vector<unsigned long> blank = server_.pixels(window, g.previewX, g.previewY, g.previewWidth, g.previewHeight);
    server_.altTap("p");
    ASSERT_TRUE(changesAndSettles(window, g, blank)) << "no preview appeared\n" << errors();
    std::vector<unsigned long> previewed =
        server_.pixels(window, g.previewX, g.previewY, g.previewWidth, g.previewHeight);
    server_.moveTo(g.handleX, g.handleY);
    server_.button(1, true);
    for (int step = 1; step <= 6; ++step) {
        server_.moveTo(g.handleX + DragPixels * step / 6, g.handleY);
        std::this_thread::sleep_for(20ms);
    }
    server_.button(1, false);
    ASSERT_TRUE(changesAndSettles(window, g, previewed)) << "the drag left the frame where it was";
    server_.tap("Return");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-setup"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);

    // A batch by hand: the first page with its progress, the second cancelled at its prompt.
    choose(FileX, AcquireBatchItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-prompt"); }, 60s))
        << "the next-page prompt never showed; screenshots: " << namesIn(shots()).size() << "\n"
        << errors();
    EXPECT_TRUE(hasShot(shots(), "open-progress"));
    EXPECT_TRUE(hasShot(shots(), "close-progress"));
    server_.tap("Escape");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-prompt"); }, 10s));
    std::this_thread::sleep_for(300ms);

    // A name without an extension kdscan writes is refused in a message box, and nothing is written.
    saveAs("page.xyz");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-message"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);
    server_.tap("Return");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-message"); }, 10s));
    EXPECT_FALSE(fileExists(dir_ / "page.xyz"));
    std::this_thread::sleep_for(300ms);

    // Saved as PNG, the page is the dragged area: the whole table less what the drag took off.
    saveAs("page.png");
    ASSERT_TRUE(waitUntil([&] { return pngWidth(readFile(dir_ / "page.png")) > 0; }, 20s)) << errors();
    RunResult whole = runKdscan(dir_.path(), {"scan", "--model", g.model, "--format", "png", "whole.png"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const int wholeWidth = static_cast<int>(pngWidth(readFile(dir_ / "whole.png")));
    const int expected = wholeWidth - DragPixels * OutputPixelsPerPreviewPixel;
    EXPECT_NEAR(static_cast<int>(pngWidth(readFile(dir_ / "page.png"))), expected, 16)
        << "the whole table is " << wholeWidth << " pixels wide";

    // The wheel moves the zoomed page in its view.
    choose(ViewX, ZoomInItem);
    choose(ViewX, ZoomInItem);
    std::this_thread::sleep_for(300ms);
    std::vector<unsigned long> before = server_.pixels(window, 0, 60, 790, 500);
    server_.moveTo(400, 300);
    for (int i = 0; i < 3; ++i) server_.click(5);
    EXPECT_TRUE(waitUntil([&] { return server_.pixels(window, 0, 60, 790, 500) != before; }, 5s))
        << "the wheel did not scroll the page view";

    // The window manager's close button.
    server_.closeWindow(window);
    int status = finishProgram(kdscan_, 15s);
    kdscan_ = -1;
    EXPECT_EQ(status, 0) << errors();
    EXPECT_NE(readFile(dir_ / "out.txt").find("screenshots:"), std::string::npos);
}

// While a page is scanned (a slow scanner) the host window takes no input;
// the window manager's close then cancels the page as its Cancel button
// would, kdscan ends, and its scratch files go with it.
TEST_F(GuiSession, DuringAPageTheWindowIsDisabledAndClosingItCancelsThePageLeavingNoScratchFile) {
    const std::string scratch = dir_ / "tmp";   // TMPDIR
    Window window = startGui("KD-7310", {"-d", "sim:fault=delay:40"});
    ASSERT_NE(window, 0u) << errors();
    choose(FileX, AcquireItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-progress"); }, 20s)) << errors();
    EXPECT_FALSE(namesIn(scratch).empty()) << "the page is not scanned under TMPDIR";
    // The host window is disabled while the page runs: its menu does not open
    // (where it would drop down, left of the progress dialog, nothing changes).
    std::vector<unsigned long> menuArea = server_.pixels(window, 5, 45, 110, 195);
    server_.moveTo(FileX, MenuY);
    server_.click(1);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server_.pixels(window, 5, 45, 110, 195), menuArea) << "the File menu opened during the page";
    server_.closeWindow(window);
    int status = finishProgram(kdscan_, 20s);
    kdscan_ = -1;
    EXPECT_EQ(status, 0) << errors();
    EXPECT_TRUE(hasShot(shots(), "close-progress"));
    EXPECT_EQ(namesIn(scratch), std::vector<std::string>{}) << "scratch files left in TMPDIR";
}

// A batch by hand of three pages keeps all three in the list beside the
// view; Save All As writes them into one PDF, a one-page format is refused
// for them in a message box; a page moves up from the Page menu and another
// goes with the Delete key, and the TIFF of the rest holds what is left.
TEST_F(GuiSession, AcquireBatchKeepsEveryPageToReorderDeleteAndSaveAllInOneDocument) {
    if (!onPath("pdfinfo") || !onPath("tiffinfo")) GTEST_SKIP() << "pdfinfo and tiffinfo are needed";
    Window window = startGui("KD-7310");
    ASSERT_NE(window, 0u) << errors();
    const std::vector<unsigned long> emptyRow = rowText(window, 0);
    choose(FileX, AcquireBatchItem);
    ASSERT_TRUE(answerPrompt(1, "Return")) << errors();
    ASSERT_TRUE(answerPrompt(2, "Return")) << errors();
    ASSERT_TRUE(answerPrompt(3, "Escape")) << errors();
    std::vector<std::vector<unsigned long>> rows;
    ASSERT_TRUE(waitUntil(
        [&] {
            rows = {rowText(window, 0), rowText(window, 1), rowText(window, 2), rowText(window, 3)};
            return rows[2] != emptyRow;
        },
        10s))
        << "no third page in the list";
    EXPECT_NE(rows[0], emptyRow);
    EXPECT_NE(rows[1], emptyRow);
    EXPECT_EQ(rows[3], emptyRow) << "a fourth page was kept";
    std::this_thread::sleep_for(500ms);   // the prompt's place painted again
    keepScreenshot(window, "three-kept-pages");

    // All three into one PDF; a PNG cannot hold them.
    saveAs("pages.png", SaveAllAsItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-message"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);
    keepScreenshot(window, "save-all-refused");
    server_.tap("Return");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-message"); }, 10s));
    EXPECT_FALSE(fileExists(dir_ / "pages.png"));
    std::this_thread::sleep_for(300ms);
    saveAs("pages.pdf", SaveAllAsItem);
    ASSERT_TRUE(
        waitUntil([&] { return numberAfter("pdfinfo " + (dir_ / "pages.pdf") + " 2>/dev/null", "Pages:") == 3; }, 20s))
        << errors();

    // The third page (selected, the last kept) moves up one place: the rows show the scans in the new order.
    choose(PageX, MoveUpItem, PageItemX);
    ASSERT_TRUE(waitUntil([&] { return rowText(window, 1) == rows[2]; }, 5s)) << "the page did not move up";
    EXPECT_NE(rowText(window, 2), rows[2]);
    // The first page clicked and deleted with the key: two rows are left.
    const unsigned long highlight = server_.pixel(window_, ListLeft + 2, rowY(1));
    server_.moveTo((ListLeft + ListRight) / 2, rowY(0));
    server_.click(1);
    ASSERT_TRUE(waitUntil([&] { return server_.pixel(window_, ListLeft + 2, rowY(0)) == highlight; }, 5s))
        << "the click did not select the first page";
    server_.tap("Delete");
    ASSERT_TRUE(waitUntil([&] { return rowText(window, 2) == emptyRow; }, 5s)) << "the page was not deleted";
    EXPECT_NE(rowText(window, 1), emptyRow);
    std::this_thread::sleep_for(300ms);
    saveAs("pages.tif", SaveAllAsItem);
    EXPECT_TRUE(waitUntil([&] { return tiffPages(dir_ / "pages.tif") == 2; }, 20s)) << errors();

    // The setup dialog's OK after the batch saves the person's block, with its own page count.
    choose(FileX, SetupItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-setup"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);
    server_.tap("Return");
    const std::string saved = dir_ / "config/kdscan/KD-7310.params";
    ASSERT_TRUE(waitUntil([&] { return readFile(saved).size() == 64; }, 10s)) << "the setup's OK was not saved";
    RunResult shown = runKdscan(dir_.path(), {"params", saved});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Pages                 1\n"), std::string::npos) << shown.out;

    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

// A batch stopped at the next-page prompt keeps its page and ends the run;
// the progress dialog's Cancel clicked by the person ends the page as a
// cancel: nothing kept, no failure, words other than the stop's on the
// status line, and the window ready again.
TEST_F(GuiSession, AStopAtThePromptEndsTheRunAndCancelInTheProgressDialogKeepsNothing) {
    Window window = startGui("KD-7310", {"-d", "sim:fault=delay:40"});
    ASSERT_NE(window, 0u) << errors();
    const std::vector<unsigned long> noRow = rowText(window, 0);
    auto statusWords = [&] { return server_.pixels(window, 3, StatusTop, 96, StatusHeight); };   // 12 characters
    choose(FileX, AcquireBatchItem);
    ASSERT_TRUE(answerPrompt(1, "Escape")) << errors();
    ASSERT_TRUE(waitUntil([&] { return rowText(window, 0) != noRow; }, 10s)) << "the first page was not kept";
    std::this_thread::sleep_for(500ms);
    const std::vector<unsigned long> stopped = statusWords();

    choose(FileX, AcquireItem);
    ASSERT_TRUE(waitUntil([&] { return shotCount(shots(), "open-progress") == 2; }, 20s)) << errors();
    std::this_thread::sleep_for(500ms);
    server_.moveTo(376, 173);   // the dialog's Cancel button
    server_.click(1);
    ASSERT_TRUE(waitUntil([&] { return shotCount(shots(), "close-progress") == 2; }, 20s)) << "the page went on";
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(hasShot(shots(), "open-message")) << "the stop or the cancel was reported as a failure";
    EXPECT_EQ(rowText(window, 1), noRow) << "a cancelled page was kept";
    EXPECT_NE(statusWords(), stopped) << "the cancel and the stop at the prompt read alike";
    keepScreenshot(window, "cancelled-page");
    // The window takes its menu again.
    std::vector<unsigned long> menuArea = server_.pixels(window, 5, 45, 110, 195);
    server_.moveTo(FileX, MenuY);
    server_.click(1);
    EXPECT_TRUE(waitUntil([&] { return server_.pixels(window, 5, 45, 110, 195) != menuArea; }, 5s));
    server_.tap("Escape");
    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

// Saved settings from the feeder: a batch takes every sheet and ends, when
// the feeder is empty, with each sheet kept and no prompt.
TEST_F(GuiSession, AFeederBatchTakesEverySheetAndEndsWhenTheFeederIsEmpty) {
    const std::string device = "sim:unit=adf,sheets=2";
    RunResult saved = runKdscan(dir_.path(), {"scan", "--model", "KD-7310", "-n", "-d", device, "--source", "adf",
                                              "--save-params", "feeder.params"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_EQ(mkdir((dir_ / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir_ / "config/kdscan").c_str(), 0700), 0);
    ASSERT_EQ(rename((dir_ / "feeder.params").c_str(), (dir_ / "config/kdscan/KD-7310.params").c_str()), 0);
    Window window = startGui("KD-7310", {"-d", device});
    ASSERT_NE(window, 0u) << errors();
    const std::vector<unsigned long> noRow = rowText(window, 0);
    const std::vector<unsigned long> status = server_.pixels(window, 3, StatusTop, 600, StatusHeight);
    // The ready line (the feeder, the saved settings) is wider than the window: it ends in "..." short
    // of the right edge, as far from it as the text starts from the left.
    const std::vector<unsigned long> rightEdge = server_.pixels(window, 786, StatusTop + 1, 11, StatusHeight - 2);
    EXPECT_TRUE(std::all_of(rightEdge.begin(), rightEdge.end(), [&](unsigned long p) { return p == rightEdge[0]; }))
        << "the status line runs to the window's edge";
    choose(FileX, AcquireBatchItem);
    ASSERT_TRUE(waitUntil([&] { return rowText(window, 1) != noRow; }, 60s)) << "no second sheet kept\n" << errors();
    // The run is over once the window takes its menu again.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(rowText(window, 2), noRow) << "a third page from a feeder of two sheets";
    EXPECT_FALSE(hasShot(shots(), "open-prompt")) << "a feeder run asked for the next sheet";
    EXPECT_FALSE(hasShot(shots(), "open-message")) << "the empty feeder was reported as a failure";
    EXPECT_NE(server_.pixels(window, 3, StatusTop, 600, StatusHeight), status);
    keepScreenshot(window, "feeder-run");
    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

// The window starts from kdscan's saved settings (600 dpi here): the page is
// fitted whole into the view without bars; zoomed in, the window's own
// scroll bars appear and move the page with their arrows, shaft and thumb,
// as the keys do; the status line follows each zoom.
TEST_F(GuiSession, AZoomedPageScrollsWithTheWindowsBarsAndKeysAndAPageOfAnySizeFits) {
    RunResult saved = runKdscan(dir_.path(), {"scan", "--model", "KD-7310", "-n", "--resolution", "600", "--type",
                                              "grey256", "--save-params", "fine.params"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_EQ(mkdir((dir_ / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir_ / "config/kdscan").c_str(), 0700), 0);
    ASSERT_EQ(rename((dir_ / "fine.params").c_str(), (dir_ / "config/kdscan/KD-7310.params").c_str()), 0);
    Window window = startGui("KD-7310");
    ASSERT_NE(window, 0u) << errors();
    const std::vector<unsigned long> empty = viewPixels(window, ViewRight, ViewBottom), noRow = rowText(window, 0);
    choose(FileX, AcquireItem);
    ASSERT_TRUE(waitUntil([&] { return rowText(window, 0) != noRow; }, 120s)) << "no page kept\n" << errors();
    ASSERT_TRUE(viewSettlesOtherThan(window, empty)) << "no page shown";

    // Fitted: the whole page with workspace beside it, and no bar.
    keepScreenshot(window, "fitted-600-dpi-page");
    const std::vector<unsigned long> barColumn = server_.pixels(window, VerticalBarX, ViewTop, 1, 400);
    const unsigned long workspace = server_.pixel(window, ViewRight - 2, ViewTop + 200);
    EXPECT_EQ(barColumn, std::vector<unsigned long>(400, workspace)) << "a bar or the page reaches the right edge";
    const std::vector<unsigned long> fittedStatus = server_.pixels(window, 3, StatusTop, 600, StatusHeight);
    // The driver's own file: its bitmap header gives the page's width.
    saveAs("fine.scan");
    ASSERT_TRUE(waitUntil([&] { return readFile(dir_ / "fine.scan").size() > 26; }, 30s)) << errors();
    const std::string scan = readFile(dir_ / "fine.scan");
    auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(scan[i])); };
    EXPECT_GT(byte(18) | byte(19) << 8 | byte(20) << 16, 4000u) << "not the saved 600 dpi";

    // Zoomed in twice: both bars show, and the status line has changed.
    choose(ViewX, ZoomInItem);
    choose(ViewX, ZoomInItem);
    ASSERT_TRUE(waitUntil([&] { return server_.pixels(window, VerticalBarX, ViewTop, 1, 400) != barColumn; }, 5s))
        << "no vertical bar";
    EXPECT_NE(server_.pixels(window, 3, StatusTop, 600, StatusHeight), fittedStatus) << "the status kept its zoom";
    std::this_thread::sleep_for(300ms);
    keepScreenshot(window, "zoomed-page-with-scroll-bars");
    // The zoom kept the middle of the page in the middle; Home goes to its top.
    const std::vector<unsigned long> middle = viewPixels(window);
    server_.tap("Home");
    ASSERT_TRUE(waitUntil([&] { return viewPixels(window) != middle; }, 5s)) << "Home did nothing";
    std::this_thread::sleep_for(300ms);
    const std::vector<unsigned long> top = viewPixels(window);

    auto press = [&](int x, int y) {
        server_.moveTo(x, y);
        server_.click(1);
    };
    auto changedFrom = [&](const std::vector<unsigned long>& before) {
        return waitUntil([&] { return viewPixels(window) != before; }, 5s);
    };
    auto becomes = [&](const std::vector<unsigned long>& wanted) {
        return waitUntil([&] { return viewPixels(window) == wanted; }, 5s);
    };
    press(VerticalBarX, ViewBottom - Bar - Bar / 2);   // the down arrow
    EXPECT_TRUE(changedFrom(top)) << "the down arrow did nothing";
    server_.tap("Home");
    EXPECT_TRUE(becomes(top)) << "Home did not return to the top";
    press(VerticalBarX, (ViewTop + ViewBottom) / 2);   // the shaft below the thumb
    ASSERT_TRUE(changedFrom(top)) << "the shaft did nothing";
    const std::vector<unsigned long> pageDown = viewPixels(window);
    server_.tap("Home");
    ASSERT_TRUE(becomes(top));
    server_.tap("Next");
    EXPECT_TRUE(becomes(pageDown)) << "Page Down and the shaft moved differently";
    server_.tap("End");
    ASSERT_TRUE(changedFrom(pageDown));
    std::this_thread::sleep_for(300ms);
    const std::vector<unsigned long> bottom = viewPixels(window);
    server_.tap("Home");
    ASSERT_TRUE(becomes(top));
    // The thumb dragged to the end of the shaft shows what End showed.
    server_.moveTo(VerticalBarX, ViewTop + Bar + 4);
    server_.button(1, true);
    for (int step = 1; step <= 8; ++step) {
        server_.moveTo(VerticalBarX, ViewTop + Bar + 4 + (ViewBottom - ViewTop) * step / 8);
        std::this_thread::sleep_for(20ms);
    }
    server_.button(1, false);
    EXPECT_TRUE(becomes(bottom)) << "the thumb did not reach the end";
    server_.tap("Prior");
    EXPECT_TRUE(changedFrom(bottom)) << "Page Up did nothing";
    server_.tap("Home");
    ASSERT_TRUE(becomes(top));
    // Across: the horizontal bar's right arrow, and Right on the keyboard.
    press(ViewRight - Bar - Bar / 2, HorizontalBarY);
    EXPECT_TRUE(changedFrom(top)) << "the right arrow did nothing";
    const std::vector<unsigned long> across = viewPixels(window);
    server_.tap("Left");
    EXPECT_TRUE(becomes(top)) << "Left did not undo the right arrow";
    server_.tap("Right");
    EXPECT_TRUE(becomes(across));

    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

// A message too long for one line is wrapped and stays inside the screen.
TEST_F(GuiSession, ALongMessageIsWrappedInsideTheScreen) {
    Window window = startGui("KD-7310");
    ASSERT_NE(window, 0u) << errors();
    choose(FileX, AcquireItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-progress"); }, 60s)) << errors();
    std::this_thread::sleep_for(500ms);
    const unsigned long activeCaption = server_.pixel(window, 400, 10);   // the window's own, before the box
    saveAs("a-name-long-enough-to-need-more-than-one-line-in-the-message-box.xyz");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-message"); }, 10s)) << errors();
    std::this_thread::sleep_for(300ms);
    keepScreenshot(window, "long-message-box");
    // The box's caption: the first row below the window's caption with a long run of the active colour.
    int left = -1, right = -1;
    for (int y = 24; y < 600 && left < 0; ++y) {
        const std::vector<unsigned long> row = server_.pixels(window, 0, y, 800, 1);
        for (int x = 0, run = 0; x < 800; ++x) {
            run = row[x] == activeCaption ? run + 1 : 0;
            if (run >= 200) left = x - run + 1;
            if (left >= 0 && row[x] == activeCaption) right = x;
            if (left >= 0 && row[x] != activeCaption) break;
        }
    }
    ASSERT_GE(left, 0) << "no message box caption found";
    EXPECT_GT(left, 0) << "the box reaches the screen's left edge";
    EXPECT_LT(right, 799) << "the box reaches the screen's right edge";
    EXPECT_LE(right - left, 800 * 5 / 8) << "the text was not wrapped";
    server_.tap("Return");
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-message"); }, 10s));
    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

// --scale 2 on a 1600 x 1000 screen would make a 1600 x 1200 window: it is shown at scale 1, and said so.
TEST_F(GuiSession, AScaleTheScreenCannotShowWholeIsLoweredToOneItCan) {
    server_.close();
    ASSERT_TRUE(server_.open(dir_.path(), "1600x1000x24")) << "no Xvfb display could be started";
    kdscan_ = startProgram({kdscanPath(), "gui", "--model", "KD-7310", "--scale", "2"}, server_.name(), dir_.path(),
                           dir_ / "out.txt", dir_ / "err.txt", true);
    Window window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = server_.windowNamed("kdscan - KD-7310")) != 0; }, 15s)) << errors();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(server_.connection(), window, &a));
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    EXPECT_NE(errors().find("larger than the 1600 x 1000 display"), std::string::npos) << errors();
    server_.closeWindow(window);
    EXPECT_EQ(finishProgram(kdscan_, 15s), 0) << errors();
    kdscan_ = -1;
}

INSTANTIATE_TEST_SUITE_P(EachGeneration, GuiWorkflow, ::testing::ValuesIn(Generations),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             std::string name = info.param.model;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}   // namespace
