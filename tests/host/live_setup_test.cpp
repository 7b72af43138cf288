/*
 * kdscan setup --live on a virtual X server: the dialog shown in the live
 * window and ended by real X input (xdotool's key presses and clicks) or by
 * closing the window, the way a person at the screen ends it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kdscan_run.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include "gui/x_server.h"

namespace {

using namespace std::chrono_literals;
using gui_test::finishProgram;
using gui_test::onPath;
using gui_test::waitUntil;

const char* const WindowTitle = "kdscan setup (KD-7310)";

// kdscan as a user runs it, on the test's display or another.
pid_t start(const std::vector<std::string>& words, const std::string& display, const std::string& directory,
            const std::string& outFile, const std::string& errFile) {
    return gui_test::startProgram(words, display, directory, outFile, errFile);
}

class LiveSetup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (Debian: xvfb, xdotool)";
        ASSERT_TRUE(display_.open(dir_.path())) << "no Xvfb display could be started";
    }
    void TearDown() override {
        if (kdscan_ > 0) finishProgram(kdscan_, 0s);
        display_.close();
    }

    void startSetup() {
        kdscan_ = start({kdscanPath(), "setup", "--live", "--save-params", "p.par"}, display_.name(), dir_.path(),
                        dir_ / "out.txt", dir_ / "err.txt");
        ASSERT_GT(kdscan_, 0);
    }

    // kdscan's window, once it shows the dialog (more colours than the bare desktop's).
    Window shownDialog() {
        Window found = 0;
        waitUntil([&] { return (found = display_.windowNamed(WindowTitle)) != 0 && showsDialog(found); }, 15s);
        return found;
    }

    RunResult end() {
        RunResult r;
        r.status = finishProgram(kdscan_, 20s);
        kdscan_ = -1;
        r.out = readFile(dir_ / "out.txt");
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"xdotool"};
        words.insert(words.end(), args.begin(), args.end());
        ASSERT_EQ(
            finishProgram(start(words, display_.name(), dir_.path(), dir_ / "xdotool.out", dir_ / "xdotool.err"), 10s),
            0)
            << readFile(dir_ / "xdotool.err");
    }

    // The window manager's close button.
    void closeWindow(Window window) { display_.closeWindow(window); }

    ScratchDirectory dir_;
    gui_test::XServer display_;
    pid_t kdscan_ = -1;

private:
    // A dialog shows more colours than the bare desktop; a window not mapped
    // yet, or going, shows none.
    bool showsDialog(Window window) { return display_.colours(window, 4) >= 4; }
};

TEST_F(LiveSetup, ThePersonConfirmsWithReturnOrAClickOnOk) {
    // OK as the KD-7310's dialog places it on the 800 x 600 screen (its headless screenshot shows the same).
    const std::vector<std::vector<std::string>> endings = {
        {"key", "Return"},
        {"mousemove", "457", "393", "click", "1"},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending[0]);
        std::remove((dir_ / "p.par").c_str());
        startSetup();
        Window window = shownDialog();
        ASSERT_NE(window, 0u) << "the live window never showed the dialog\n" << readFile(dir_ / "err.txt");
        std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(window)};
        args.insert(args.end(), ending.begin(), ending.end());
        xdotool(args);
        RunResult r = end();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("confirmed"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(dir_ / "p.par").size(), 64u);
    }
}

TEST_F(LiveSetup, EscapeOrClosingTheWindowCancels) {
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "WM_DELETE_WINDOW");
        startSetup();
        Window window = shownDialog();
        ASSERT_NE(window, 0u) << "the live window never showed the dialog\n" << readFile(dir_ / "err.txt");
        if (byEscape)
            xdotool({"windowfocus", "--sync", std::to_string(window), "key", "Escape"});
        else
            closeWindow(window);
        RunResult r = end();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("cancelled"), std::string::npos) << r.out;
    }
}

TEST_F(LiveSetup, WithoutADisplayItFailsAndSaysWhy) {
    display_.close();
    kdscan_ = start({kdscanPath(), "setup", "--live"}, ":139.9", dir_.path(), dir_ / "out.txt", dir_ / "err.txt");
    RunResult r = end();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the X display"), std::string::npos) << r.err;
}

}   // namespace
