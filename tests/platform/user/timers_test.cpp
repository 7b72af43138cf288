// Timers on the scripted clock: when WM_TIMER comes, how many wait, and
// what a loop that takes only some messages may wait for.
#include <chrono>
#include <thread>

#include "user_fixture.h"

namespace {

class TimerTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        window = CreateWindow("static", "Timers", WS_POPUP, 0, 0, 10, 10, 0, 0, host, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window);
        UserTest::TearDown();
    }
    // WM_TIMER messages taken while the script lets `milliseconds` pass, then until the queue is empty.
    int timersDuring(DWORD milliseconds) {
        PlatformScriptWait(milliseconds);
        int count = 0;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) count += msg.message == WM_TIMER && msg.hwnd == window;
        return count;
    }
    HWND window = 0;
};

TEST_F(TimerTest, ATimerComesEveryElapseAndStopsWhenKilled) {
    DWORD start = GetTickCount();
    ASSERT_TRUE(SetTimer(window, 7, 100, nullptr));
    EXPECT_EQ(timersDuring(99), 0);
    EXPECT_EQ(timersDuring(1), 1);
    EXPECT_EQ(timersDuring(250), 2) << "at 200 and 300";
    EXPECT_EQ(GetTickCount() - start, 350u) << "under tests only the script moves the clock";
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(KillTimer(window, 7));
    EXPECT_EQ(timersDuring(500), 0);
}

TEST_F(TimerTest, ATimerNotTakenWaitsAsOneMessage) {
    ASSERT_TRUE(SetTimer(window, 1, 10, nullptr));
    PlatformScriptWait(100);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));   // lets the time pass, takes nothing
    int count = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) count += msg.message == WM_TIMER;
    EXPECT_EQ(count, 1);
    KillTimer(window, 1);
}

TEST_F(TimerTest, ADestroyedWindowsTimersGoWithIt) {
    HWND other = CreateWindow("static", "Other", WS_POPUP, 0, 0, 10, 10, 0, 0, host, nullptr);
    ASSERT_TRUE(SetTimer(other, 1, 10, nullptr));
    DestroyWindow(other);
    PlatformScriptWait(50);
    MSG msg;
    int count = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) count += msg.message == WM_TIMER;
    EXPECT_EQ(count, 0);
}

// A loop that takes only mouse messages passed over the due timer: waiting
// for it would return at once, again and again, so it is no reason to wake.
TEST_F(TimerTest, ADueTimerALoopPassedOverIsNothingToWaitFor) {
    ASSERT_TRUE(SetTimer(window, 1, 10, nullptr));
    PlatformScriptWait(20);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_DEATH(WaitMessage(), "WaitMessage waits for input");
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    KillTimer(window, 1);
}

}   // namespace

// The test program's main turns the switches on through the automation
// interface; with the scripted clock off the real one runs, as in a program
// a person starts, whatever the environment says.
TEST(TestSwitches, TheClockIsScriptedOnlyWhileTheHarnessAsksForIt) {
    ASSERT_EQ(PlatformTestSwitches(), DWORD(PLATFORM_TEST_SWITCHES));
    DWORD frozen = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetTickCount(), frozen) << "only scripted waits move the clock";

    PlatformSetTestSwitches(PLATFORM_TEST_SWITCHES & ~DWORD(PLATFORM_TEST_SCRIPTED_CLOCK));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (GetTickCount() == frozen && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    DWORD moved = GetTickCount();
    PlatformSetTestSwitches(PLATFORM_TEST_SWITCHES);
    EXPECT_NE(moved, frozen) << "the real clock runs";
}
