/*
 * kdscan setup end to end: the driver's setup dialog opened by the built
 * tool, its preview taken from the built-in virtual scanner, the dialog's
 * screenshot read by Pillow, and the parameter block it confirms.
 */
#include <gtest/gtest.h>

#include "kdscan_run.h"

namespace {

class SetupEndToEnd : public ::testing::Test {
protected:
    RunResult setup(const std::vector<std::string>& args) {
        std::vector<std::string> words = {"setup"};
        words.insert(words.end(), args.begin(), args.end());
        return runKdscan(dir_.path(), words);
    }
    ScratchDirectory dir_;
};

unsigned dataTypeOf(const std::string& block) {
    return static_cast<unsigned char>(block[0]) | static_cast<unsigned char>(block[1]) << 8;
}

}   // namespace

TEST_F(SetupEndToEnd, ThePreviewIsTakenAndTheConfirmedBlockSaved) {
    struct Case {
        const char* model;
        const char* size;   // the dialog's window on the screen: its template size at 2 pixels a unit across and 2.25
                            // down, frame and caption
    } cases[] = {{"KD-7310", "610 393 RGB"}, {"KD-5220", "594 386 RGB"}};
    for (const Case& c : cases) {
        RunResult r =
            setup({"--model", c.model, "--preview", "--screenshot", "dialog.png", "--save-params", "block.par"});
        ASSERT_EQ(r.status, 0) << c.model << "\n" << r.err;
        EXPECT_NE(r.out.find("confirmed"), std::string::npos) << r.out;
        RunResult size = runChecker({"size", dir_ / "dialog.png"});
        ASSERT_EQ(size.status, 0) << size.err;
        EXPECT_EQ(size.out.substr(0, size.out.find('\n')), c.size);
        std::string block = readFile(dir_ / "block.par");
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(dataTypeOf(block), 0x0108u) << "the default full colour, as the dialog showed it";
    }
}

TEST_F(SetupEndToEnd, AnInstalledBlockIsShownAndCancelLeavesIt) {
    // A monochrome block from the driver's defaults, saved by a scan's --save-params.
    RunResult saved = runKdscan(dir_.path(), {"scan", "--type", "mono", "--save-params", "mono.par", "page.scan"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    RunResult r = setup({"--params", "mono.par", "--save-params", "after.par"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dataTypeOf(readFile(dir_ / "after.par")), 0x0001u) << "OK keeps the monochrome the dialog was given";
    RunResult cancelled = setup({"--params", "mono.par"});
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_NE(cancelled.out.find("cancelled"), std::string::npos);
}

TEST_F(SetupEndToEnd, APreviewWithoutAScannerFailsClearly) {
    RunResult r = setup({"--preview", "-d", "unix:" + (dir_ / "no-scanner")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no-scanner: no such file or directory"), std::string::npos) << r.err;
    RunResult bad = setup({"--screenshot"});
    EXPECT_EQ(bad.status, 2) << "an option without its value is a usage error";
    RunResult nowhere = setup({"--screenshot", dir_ / "missing/dialog.png"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("missing/dialog.png: No such file or directory"), std::string::npos) << nowhere.err;
}
