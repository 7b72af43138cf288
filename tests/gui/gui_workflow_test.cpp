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
constexpr int SetupItem = 5, AcquireItem = 6, AcquireBatchItem = 7, SaveAsItem = 8, ZoomInItem = 0;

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

bool hasShot(const std::string& directory, const std::string& event) {
    for (const std::string& n : namesIn(directory))
        if (n.find(event) != std::string::npos) return true;
    return false;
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
        return found;
    }

    void choose(int menuX, int item) {
        server_.moveTo(menuX, MenuY);
        server_.click(1);
        std::this_thread::sleep_for(150ms);
        server_.moveTo(ItemX, itemY(item));
        server_.click(1);
    }

    void saveAs(const std::string& name) {
        choose(FileX, SaveAsItem);
        std::this_thread::sleep_for(500ms);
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

    std::string shots() const { return dir_ / "shots"; }
    std::string errors() const { return readFile(dir_ / "err.txt"); }

    ScratchDirectory dir_;
    XServer server_;
    pid_t kdscan_ = -1;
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
    const std::string scratch = dir_ / "tmp";
    ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
    setenv("TMPDIR", scratch.c_str(), 1);
    Window window = startGui("KD-7310", {"-d", "sim:fault=delay:40"});
    unsetenv("TMPDIR");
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

INSTANTIATE_TEST_SUITE_P(EachGeneration, GuiWorkflow, ::testing::ValuesIn(Generations),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             std::string name = info.param.model;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}   // namespace
