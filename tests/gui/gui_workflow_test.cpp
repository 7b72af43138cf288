/*
 * kdscan gui on a virtual X server, used through the real window as a person
 * uses it (XTest clicks and keys): a batch acquired with its progress, the
 * second page cancelled at the next-page prompt, the page saved as PNG, the
 * wheel in the page view, and the window closed from outside.  The
 * screenshots --screenshot takes show when each dialog opened and closed.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "host/kdscan_run.h"
#include "x_server.h"

#include <X11/Xutil.h>

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

// Where the host window's menu and its items are on the 800 x 600 screen at scale 1.
constexpr int MenuY = 31, FileX = 25, ViewX = 75, ItemX = 60;
int itemY(int index) { return 53 + index * 18; }
constexpr int AcquireBatchItem = 7, SaveAsItem = 8, ZoomInItem = 0;

std::vector<std::string> shotsIn(const std::string& directory) {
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
    for (const std::string& n : shotsIn(directory))
        if (n.find(event) != std::string::npos) return true;
    return false;
}

unsigned pngWidth(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    return b(16) << 24 | b(17) << 16 | b(18) << 8 | b(19);
}

class GuiWorkflow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
        ASSERT_TRUE(server_.open(dir_.path())) << "no Xvfb display could be started";
    }
    void TearDown() override {
        if (kdscan_ > 0) finishProgram(kdscan_, 0s);
    }

    Window startGui(const std::string& model) {
        kdscan_ = startProgram({kdscanPath(), "gui", "--model", model, "--scale", "1", "--screenshot", shots()},
                               server_.name(), dir_.path(), dir_ / "out.txt", dir_ / "err.txt", true);
        Window found = 0;
        waitUntil([&] { return (found = server_.windowNamed("kdscan - " + model)) != 0 && server_.colours(found, 4) >= 4; },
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

    std::string shots() const { return dir_ / "shots"; }

    ScratchDirectory dir_;
    XServer server_;
    pid_t kdscan_ = -1;
};

TEST_P(GuiWorkflow, ABatchWithTheSecondPageCancelledIsSavedAsPngAndClosingTheWindowEndsKdscan) {
    std::string model = GetParam();
    Window window = startGui(model);
    ASSERT_NE(window, 0u) << readFile(dir_ / "err.txt");

    choose(FileX, AcquireBatchItem);
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "open-prompt"); }, 60s))
        << "the next-page prompt never showed; screenshots: " << shotsIn(shots()).size() << "\n" << readFile(dir_ / "err.txt");
    EXPECT_TRUE(hasShot(shots(), "open-progress"));
    EXPECT_TRUE(hasShot(shots(), "close-progress"));
    server_.tap("Escape");   // the second page: cancelled at its prompt
    ASSERT_TRUE(waitUntil([&] { return hasShot(shots(), "close-prompt"); }, 10s));
    std::this_thread::sleep_for(300ms);

    choose(FileX, SaveAsItem);
    std::this_thread::sleep_for(500ms);
    server_.tap("Return");   // the name offered: page.png
    ASSERT_TRUE(waitUntil([&] { return pngWidth(readFile(dir_ / "page.png")) > 0; }, 20s)) << readFile(dir_ / "err.txt");
    EXPECT_GE(pngWidth(readFile(dir_ / "page.png")), 100u);

    // The wheel moves the zoomed page in its view.
    choose(ViewX, ZoomInItem);
    choose(ViewX, ZoomInItem);
    std::this_thread::sleep_for(300ms);
    XImage* before = XGetImage(server_.connection(), window, 0, 60, 790, 500, AllPlanes, ZPixmap);
    server_.moveTo(400, 300);
    for (int i = 0; i < 3; ++i) server_.click(5);
    bool moved = waitUntil([&] {
        XImage* after = XGetImage(server_.connection(), window, 0, 60, 790, 500, AllPlanes, ZPixmap);
        bool differs = after && before &&
                       std::memcmp(after->data, before->data, static_cast<size_t>(before->bytes_per_line) * 500) != 0;
        if (after) XDestroyImage(after);
        return differs;
    }, 5s);
    if (before) XDestroyImage(before);
    EXPECT_TRUE(moved) << "the wheel did not scroll the page view";

    // The window manager's close button.
    server_.closeWindow(window);
    int status = finishProgram(kdscan_, 15s);
    kdscan_ = -1;
    EXPECT_EQ(status, 0) << readFile(dir_ / "err.txt");
    EXPECT_NE(readFile(dir_ / "out.txt").find("screenshots:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EachGeneration, GuiWorkflow, ::testing::Values("KD-7310", "KD-5210"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
