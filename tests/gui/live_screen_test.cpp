/*
 * The live screen on a virtual X server, in the test's own process: input
 * through XTest arriving as the platform's messages (both buttons, the wheel,
 * double clicks, held keys), the window at the screen's scale, the wait for
 * input, the end when the window is closed from outside or the connection is
 * lost, and the bell.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "display/screen_feedback.h"
#include "host/kdscan_run.h"
#include "platform.h"
#include "platform_testing.h"
#include "x_server.h"

// X after the platform: its CursorShape constant would hide the platform's structure.
#include <X11/XKBlib.h>
#include <X11/extensions/Xfixes.h>
#undef CursorShape

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

// Tests start a virtual X server, open the live screen on it and inject input through a connection
// of their own, then pump the message queue in this same process and check what came of it.
// Windows made by target() hand their messages to recordInput, which appends the input ones to the
// shared list seen. DISPLAY has to name the server before the live screen opens, and the live
// screen is closed before its server goes. The title serves both to open the window and to find it
// again on the server.
const char* const Title = "live screen test";

// One recorded message. The Shift state is stored while the message is being handled, because
// asked for later, with the queue drained, it would already show the release.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool shiftHeld;
};
std::vector<Seen> seen;

// Moves are left out because their number depends on timing and would spoil the comparisons of
// whole sequences. The wheel is named on its own so that it counts whether or not WM_MOUSELAST
// covers it.
bool isInput(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE) ||
           message == WM_MOUSEWHEEL || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
}

// Every message still goes on to DefWindowProc, so recording does not replace the default
// handling.
LRESULT recordInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isInput(message)) seen.push_back(Seen{hwnd, message, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The static local starts the host on the first call only; later calls, from whichever test, get
// the same handle.
HINSTANCE testHost() {
    static HINSTANCE host = PlatformStartHost(4096);
    return host;
}

// Pumps the queue as a message loop does until `done` or the time-out.
bool pumpUntil(const std::function<bool()>& done, Clock::duration timeout = 5s) {
    // The queue is emptied before done is asked, so the condition sees the effect of what has
    // arrived, and done is asked before the deadline is checked, so success in the last round
    // still counts. A condition that stays false turns this into pumping for a fixed time.
    for (auto deadline = Clock::now() + timeout;;) {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            // WM_CHAR comes from this call; without it the key tests would see only key-down and
            // key-up messages.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
}

size_t countOf(UINT message) {
    size_t n = 0;
    for (const Seen& s : seen) n += s.message == message;
    return n;
}

std::vector<UINT> messages() {
    std::vector<UINT> list;
    for (const Seen& s : seen) list.push_back(s.message);
    return list;
}

class LiveScreenTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs. The list is cleared
    // because it is shared by all tests in the process.
    void SetUp() override {
        if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian: xvfb)";
        testHost();
        seen.clear();
    }
    // The platform's state lives as long as the process, so what a test leaves behind would reach
    // the next one. The size is put back because one test shrinks the screen to 400 x 300.
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
        PlatformCloseLiveScreen();
        PlatformScriptClear();
        PlatformFlushMessages();
        PlatformSetScreenSize(800, 600);
        server_.close();
    }

    void openServer(const std::string& screen = "1024x768x24", int dpi = 0) {
        ASSERT_TRUE(server_.open(dir_.path(), screen, dpi)) << "no Xvfb display could be started";
        // The live screen is opened without a display argument, so the environment has to point to
        // this server first.
        setenv("DISPLAY", server_.name().c_str(), 1);
    }

    // The live screen and its X window, once mapped.
    Window openScreen(int16_t scale) {
        // A test that needs another screen size or density opens its server beforehand, and that
        // one is then kept.
        if (!server_.connection()) openServer();
        if (!PlatformOpenLiveScreenScaled(Title, scale)) return 0;
        Window found = 0;
        // The window can be found in the tree before it is mapped, and a capture would fail until
        // then, so the wait goes on until it is viewable. It has to pump, not just sleep, because
        // the window belongs to this same process.
        pumpUntil([&] {
            found = server_.windowNamed(Title);
            XWindowAttributes a{};
            return found && XGetWindowAttributes(server_.connection(), found, &a) && a.map_state == IsViewable;
        });
        return found;
    }

    // A window over the whole screen that records its input.
    HWND target(bool doubleClicks) {
        // Double clicks are a style of the class, not of the window, so each kind needs a class of
        // its own. The class outlives the test and is registered only if it is not there yet.
        const char* name = doubleClicks ? "LiveTargetDbl" : "LiveTarget";
        WNDCLASS c{};
        if (!GetClassInfo(testHost(), name, &c)) {
            c.style = doubleClicks ? CS_DBLCLKS : 0;
            c.lpfnWndProc = recordInput;
            c.hInstance = testHost();
            c.lpszClassName = name;
            RegisterClass(&c);
        }
        // At (0, 0) and with the screen's full size, its client points equal screen points.
        HWND w = CreateWindow(name, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, testHost(), NULL);
        windows_.push_back(w);
        // Key messages go to the window with the focus; without this the key tests would record
        // nothing.
        SetFocus(w);
        return w;
    }

    void fill(int left, int top, int right, int bottom, COLORREF colour) {
        // The device context of window 0 is the whole screen. The right and bottom edges are
        // exclusive: fill(10, 10, 20, 20, ...) paints pixels 10 to 19 each way.
        HDC dc = GetDC(0);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(0, dc);
    }

    ScratchDirectory dir_;
    XServer server_;
    std::vector<HWND> windows_;
};

TEST_F(LiveScreenTest, ButtonsAndTheWheelArriveAsTheirMessagesAtScreenPointsOfTheScale) {
    openServer("1600x1200x24");   // room for the window at scale 2
    ASSERT_NE(openScreen(2), 0u);
    HWND w = target(false);
    struct Case {
        unsigned button;
        std::vector<UINT> expected;
        int16_t wheel;
    };
    // X reports the wheel as buttons: 4 is a step up, 5 a step down. A click on them is a press
    // and a release, yet just one wheel message is expected.
    const Case cases[] = {
        {1, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0},
        {3, {WM_RBUTTONDOWN, WM_RBUTTONUP}, 0},
        {4, {WM_MOUSEWHEEL}, WHEEL_DELTA},
        {5, {WM_MOUSEWHEEL}, -WHEEL_DELTA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        seen.clear();
        // Odd window pixels show that the division by the scale rounds down: 301 / 2 gives 150 and
        // 201 / 2 gives 100.
        server_.moveTo(301, 201);   // window pixels: screen pixel (150, 100)
        server_.click(c.button);
        ASSERT_TRUE(pumpUntil([&] { return seen.size() >= c.expected.size(); })) << "no input arrived";
        // The expected number has arrived; the extra time lets a surplus message come in too, so
        // that the comparison would catch it.
        std::this_thread::sleep_for(50ms);
        pumpUntil([] { return false; }, 20ms);
        EXPECT_EQ(messages(), c.expected);
        for (const Seen& s : seen) {
            EXPECT_EQ(s.hwnd, w);
            // Button messages carry client points and the wheel a screen point; one check fits
            // both because the target starts at the screen's origin.
            EXPECT_EQ(LOWORD(s.lParam), 150);
            EXPECT_EQ(HIWORD(s.lParam), 100);
            if (s.message == WM_MOUSEWHEEL) {
                EXPECT_EQ(static_cast<int16_t>(s.wParam), c.wheel);
            }
        }
    }
}

TEST_F(LiveScreenTest, ASecondPressSoonAfterIsADoubleClickWhereTheClassAsksForIt) {
    ASSERT_NE(openScreen(1), 0u);
    for (bool doubleClicks : {true, false}) {
        SCOPED_TRACE(doubleClicks ? "CS_DBLCLKS" : "no CS_DBLCLKS");
        HWND w = target(doubleClicks);
        seen.clear();
        server_.moveTo(100, 100);
        for (int i = 0; i < 3; ++i) server_.click(1);
        // Three clicks make six messages, a press and a release each, with or without the class
        // style.
        ASSERT_TRUE(pumpUntil([] { return seen.size() >= 6; }));
        UINT second = doubleClicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        // The third press starts a new click.
        std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
        EXPECT_EQ(messages(), expected);
        // The window goes before the next round's target is made, and the list is emptied so that
        // TearDown does not destroy it a second time.
        DestroyWindow(w);
        windows_.clear();
        std::this_thread::sleep_for(600ms);   // the next window's first click is not the end of this one's
    }
}

TEST_F(LiveScreenTest, AHeldKeyRepeatsAsPressesAndShiftIsHeldAsTheUserHoldsIt) {
    ASSERT_NE(openScreen(1), 0u);
    target(false);
    server_.key("Right", true);
    // The time has to outlast the server's delay before a held key repeats and leave room for at
    // least two repeats, as three presses are asked for below.
    pumpUntil([] { return false; }, 1200ms);
    server_.key("Right", false);
    // X by default reports a repeating key as pairs of release and press. Exactly one key-up means
    // that those releases in between were not passed on.
    ASSERT_TRUE(pumpUntil([] { return countOf(WM_KEYUP) == 1; }));
    ASSERT_GE(countOf(WM_KEYDOWN), 3u) << "the held key did not repeat";
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].wParam, VK_RIGHT);
        // Bit 30 of lParam tells that the key was already down: clear for the first press, set for
        // each repeat.
        bool repeat = (seen[i].lParam & 0x40000000) != 0;
        if (seen[i].message == WM_KEYDOWN) {
            EXPECT_EQ(repeat, i > 0) << "press " << i;
        }
    }
    EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_KEYUP));

    seen.clear();
    server_.key("Shift_L", true);
    server_.tap("Tab");
    server_.key("Shift_L", false);
    server_.tap("a");
    ASSERT_TRUE(pumpUntil([] { return countOf(WM_CHAR) == 1; }));
    std::vector<std::pair<WPARAM, bool>> tabs;
    // Shift's own messages are in the list as well, so the Tab presses are picked out.
    for (const Seen& s : seen)
        if (s.message == WM_KEYDOWN && s.wParam == VK_TAB) tabs.push_back({s.wParam, s.shiftHeld});
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_TRUE(tabs[0].second) << "Shift+Tab without Shift held";
    EXPECT_EQ(seen.back().wParam, static_cast<WPARAM>('a'));
    EXPECT_FALSE(seen.back().shiftHeld);
}

TEST_F(LiveScreenTest, TheWindowShowsEachScreenPixelAtTheScaleAndFollowsTheScreensSize) {
    openServer("1600x1200x24");   // room for the window at scale 2
    Window window = openScreen(2);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(PlatformLiveScreenScale(), 2);
    fill(10, 10, 20, 20, RGB(255, 0, 0));
    // The result is not checked here because the expectations below report a failure with the
    // actual colour.
    pumpUntil([&] { return server_.pixel(window, 20, 20) == 0xFF0000; }, 2s);
    // Screen pixels 10 to 19 at scale 2 cover window pixels 20 to 39, so 20 and 39 are the
    // outermost red ones and 19 and 40 lie just outside.
    EXPECT_EQ(server_.pixel(window, 20, 20), 0xFF0000u);
    EXPECT_EQ(server_.pixel(window, 39, 39), 0xFF0000u);
    EXPECT_NE(server_.pixel(window, 40, 40), 0xFF0000u);
    EXPECT_NE(server_.pixel(window, 19, 19), 0xFF0000u);

    PlatformSetScreenSize(400, 300);
    XWindowAttributes a{};
    // 400 x 300 at scale 2 makes a window of 800 x 600.
    EXPECT_TRUE(pumpUntil([&] {
        return XGetWindowAttributes(server_.connection(), window, &a) && a.width == 800 && a.height == 600;
    })) << a.width
        << " x " << a.height;
}

// The scale asked for (0: from the density) as far as the window fits the screen whole.
TEST_F(LiveScreenTest, TheScaleFollowsTheChoiceOrTheDisplaysDensityAsFarAsTheScreenFits) {
    struct Case {
        const char* screen;
        int dpi;
        int16_t wanted;
        int16_t scale;
    };
    // The screen is 800 x 600, so 192 dpi asks for 2, twice 96, but 1600 x 1200 does not fit into
    // 1024 x 768 and 1 remains. On 1600 x 1000 the width would do for 2 and the height would not.
    // On 2048 x 1536 a wanted 3 needs 2400 x 1800 and drops to 2.
    const Case cases[] = {{"1024x768x24", 96, 0, 1},   {"2048x1536x24", 192, 0, 2}, {"1024x768x24", 192, 0, 1},
                          {"3300x2500x24", 288, 0, 3}, {"1600x1000x24", 96, 2, 1},  {"2048x1536x24", 96, 3, 2},
                          {"2048x1536x24", 96, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.dpi) + " dpi, scale " +
                     std::to_string(c.wanted) + " asked");
        openServer(c.screen, c.dpi);
        Window window = openScreen(c.wanted);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(PlatformLiveScreenScale(), c.scale);
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(server_.connection(), window, &a));
        EXPECT_EQ(a.width, 800 * c.scale);
        EXPECT_EQ(a.height, 600 * c.scale);
        // Each case needs a server of its own size, and openScreen would keep one that is still
        // open.
        PlatformCloseLiveScreen();
        server_.close();
    }
}

TEST_F(LiveScreenTest, ALoopThatWaitsSleepsUntilTheUsersInputArrives) {
    ASSERT_NE(openScreen(1), 0u);
    target(false);
    // Works off what opening the windows left in the queue; otherwise WaitMessage could return at
    // once for that.
    pumpUntil([] { return false; }, 100ms);
    // The input comes from outside a while later; the wait must not give up before it.
    std::thread person([&] {
        std::this_thread::sleep_for(400ms);
        // The connection is used by this thread alone until the join; the main thread touches it
        // only afterwards.
        XServer& s = server_;
        s.moveTo(50, 50);
        s.click(1);
    });
    auto start = Clock::now();
    WaitMessage();
    auto waited = Clock::now() - start;
    person.join();
    // The thread starts before the clock is read, so a little of its 400 ms may already be gone;
    // 300 ms leaves room for that.
    EXPECT_GE(waited, 300ms);
    EXPECT_TRUE(pumpUntil([] { return countOf(WM_LBUTTONUP) == 1; }));
}

// What the end handler heard.
struct Ending {
    int calls = 0;
    bool connectionLost = false;
};

// The context is the Ending handed over together with this handler. Calls are counted because the
// test expects the end to be announced more than once.
void noteEnding(void* context, BOOL connectionLost) {
    auto* e = static_cast<Ending*>(context);
    ++e->calls;
    e->connectionLost = connectionLost != 0;
}

TEST_F(LiveScreenTest, TheWindowClosedFromOutsideOrTheConnectionLostEndsTheProgramAsCancelWould) {
    enum class How { WindowManagerClose, WindowDestroyed, ClientKilled };
    struct Case {
        How how;
        const char* name;
        bool lost;
    };
    const Case cases[] = {{How::WindowManagerClose, "WM_DELETE_WINDOW", false},
                          {How::WindowDestroyed, "window destroyed", false},
                          {How::ClientKilled, "connection killed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window = openScreen(1);
        ASSERT_NE(window, 0u);
        Ending ending;
        PlatformSetLiveEndHandler(noteEnding, &ending);
        Display* x = server_.connection();
        if (c.how == How::WindowManagerClose) {
            server_.closeWindow(window);
        } else if (c.how == How::WindowDestroyed) {
            XDestroyWindow(x, window);
        } else {
            // This cuts the connection of the client that created the window, which is the live
            // screen's, not the test's own.
            XKillClient(x, window);
        }
        XSync(x, False);
        ASSERT_TRUE(pumpUntil([&] { return ending.calls > 0; }, 15s)) << "the end was not noticed";
        EXPECT_EQ(ending.connectionLost, c.lost);
        EXPECT_TRUE(PlatformLiveScreenEnding());
        // Every loop that waits from now on hears it again, so that each dialog on the way out ends.
        for (auto deadline = Clock::now() + 10s; ending.calls < 2 && Clock::now() < deadline;) WaitMessage();
        EXPECT_GE(ending.calls, 2);
        PlatformCloseLiveScreen();
    }
}

TEST_F(LiveScreenTest, WithoutAnEndHandlerClosingTheWindowPressesEscape) {
    Window window = openScreen(1);
    ASSERT_NE(window, 0u);
    // The target takes the focus, so the Escape press ends up in the recorded list.
    target(false);
    XDestroyWindow(server_.connection(), window);
    XSync(server_.connection(), False);
    ASSERT_TRUE(pumpUntil([] { return countOf(WM_KEYDOWN) > 0; }));
    EXPECT_EQ(seen.front().wParam, VK_ESCAPE);
}

bool shapeBit(const std::vector<uint8_t>& mask, int width, int x, int y) {
    // Mask rows are padded to whole 16-bit words: a width of 20 takes 4 bytes. The leftmost pixel
    // is the highest bit, so x = 10 is tested in byte 1 with 0x80 >> 2 = 0x20.
    size_t rowBytes = static_cast<size_t>((width + 15) / 16) * 2;
    return (mask[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST_F(LiveScreenTest, ThePointerShowsTheCursorTheWindowSystemSetsAtTheScale) {
    struct Case {
        int16_t scale;
        LPCSTR cursor;
        const char* name;
    };
    const Case cases[] = {{1, IDC_WAIT, "wait"}, {2, IDC_CROSS, "cross at scale 2"}, {1, IDC_IBEAM, "I-beam"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openServer(c.scale == 1 ? "1024x768x24" : "1600x1200x24");   // room for the window at the scale
        Window window = openScreen(c.scale);
        ASSERT_NE(window, 0u);
        Display* x = server_.connection();
        // The server reports the cursor it is displaying, so the pointer has to be over the live
        // screen's window.
        server_.moveTo(300, 200);
        SetCursor(LoadCursor(0, c.cursor));
        platform::display::CursorShape shape = platform::display::currentCursorShape();
        XFixesCursorImage* image = nullptr;
        // Pixels of the pointer's image that differ from the shape at the scale.
        auto wrongPixels = [&] {
            int wrong = 0;
            for (int py = 0; py < image->height; ++py) {
                for (int px = 0; px < image->width; ++px) {
                    // Each pixel of the shape covers a square of the scale's size: at scale 2,
                    // image columns 6 and 7 both come from column 3.
                    bool keep = shapeBit(shape.andMask, shape.width, px / c.scale, py / c.scale);
                    bool flip = shapeBit(shape.xorMask, shape.width, px / c.scale, py / c.scale);
                    // XFixes stores each 32-bit pixel in an unsigned long, which may be wider, so
                    // only the low 32 bits are compared.
                    unsigned long argb = image->pixels[py * image->width + px] & 0xFFFFFFFF;
                    // AND alone leaves the screen visible, so the pixel is transparent; XOR alone
                    // is opaque white. The remaining pairs are expected as opaque black, also the
                    // one that would invert the screen, which an ARGB image cannot express.
                    unsigned long expected = keep && !flip ? 0 : (flip && !keep ? 0xFFFFFFFF : 0xFF000000);
                    wrong += argb != expected;
                }
            }
            return wrong;
        };
        // The pointer may still show the previous cursor for a moment, and
        // cursors of one size differ only in their hot spot and pixels.
        auto shown = [&] {
            if (image) XFree(image);
            image = XFixesGetCursorImage(x);
            // The sizes are compared first, so that wrongPixels runs here only when every image
            // pixel has its bit in the masks.
            return image && image->width == shape.width * c.scale && image->height == shape.height * c.scale &&
                   image->xhot == shape.hotX * c.scale && image->yhot == shape.hotY * c.scale && wrongPixels() == 0;
        };
        bool appeared = pumpUntil(shown, 3s);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(appeared) << "the pointer never took the cursor";
        EXPECT_EQ(image->height, shape.height * c.scale);
        EXPECT_EQ(image->xhot, shape.hotX * c.scale);
        EXPECT_EQ(image->yhot, shape.hotY * c.scale);
        EXPECT_EQ(wrongPixels(), 0);
        XFree(image);
        PlatformCloseLiveScreen();
        server_.close();
    }
}

TEST_F(LiveScreenTest, MessageBeepRingsTheDisplaysBell) {
    ASSERT_NE(openScreen(1), 0u);
    Display* x = server_.connection();
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(x, &opcode, &eventBase, &errorBase, &major, &minor));
    XkbSelectEvents(x, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // The selection must have reached the server before the first beep, or that bell could go by
    // unreported.
    XSync(x, False);
    MessageBeep(0);
    MessageBeep(MB_ICONEXCLAMATION);
    int bells = 0;
    pumpUntil(
        [&] {
            while (XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                // All XKB events share one event type, the extension's base; which kind it is
                // stands in xkb_type.
                if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify)
                    ++bells;
            }
            return bells >= 2;
        },
        3s);
    EXPECT_EQ(bells, 2);
}

}   // namespace
