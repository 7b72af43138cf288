// The scroll bar control as a slider is used: a thumb clicked without
// moving, arrows and the shaft held down, the keys, the focus mark.  The
// parent answers like a dialog's slider: SB_THUMBPOSITION moves the thumb,
// the line and page codes move it by 1 and by 3.
#include <algorithm>
#include <string>
#include <vector>

#include "timer_deadline.h"
#include "user_fixture.h"

namespace {

struct ScrollNote {
    WORD code;
    int position;
};
std::vector<ScrollNote> scrollNotes;

LRESULT sliderParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_HSCROLL) return DefWindowProc(hwnd, message, wParam, lParam);
    HWND bar = static_cast<HWND>(HIWORD(lParam));
    int position = GetScrollPos(bar, SB_CTL);
    switch (wParam) {
    case SB_LINELEFT: position -= 1; break;
    case SB_LINERIGHT: position += 1; break;
    case SB_PAGELEFT: position -= 3; break;
    case SB_PAGERIGHT: position += 3; break;
    case SB_TOP: position = -32768; break;
    case SB_BOTTOM: position = 32767; break;
    case SB_THUMBPOSITION: position = static_cast<int16_t>(LOWORD(lParam)); break;
    default: break;
    }
    SetScrollPos(bar, SB_CTL, static_cast<int16_t>(position), TRUE);
    scrollNotes.push_back({wParam, GetScrollPos(bar, SB_CTL)});
    return 0;
}

void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

int countOf(WORD code) {
    int n = 0;
    for (const ScrollNote& note : scrollNotes) n += note.code == code;
    return n;
}

class SliderTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        scrollNotes.clear();
        WNDCLASS c = {};
        c.lpfnWndProc = sliderParentProc;
        c.hInstance = host;
        c.lpszClassName = "SliderParent";
        RegisterClass(&c);
        parent = CreateWindow("SliderParent", "Sliders", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, 0, 0, host, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        UnregisterClass("SliderParent", host);
        UserTest::TearDown();
    }
    HWND makeSlider(int width, int height, int minimum, int maximum) {
        HWND bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 10, 10,
                                static_cast<int16_t>(width), static_cast<int16_t>(height), parent, 1, host, nullptr);
        SetScrollRange(bar, SB_CTL, static_cast<int16_t>(minimum), static_cast<int16_t>(maximum), FALSE);
        return bar;
    }
    HWND parent = 0;
};

// A press and release at every pixel of the bar, with the pointer moved
// there before the press and again before the release (as a live pointer
// does): wherever that grabs the thumb, the position must stay as it was.
TEST_F(SliderTest, AThumbClickedWithoutMovingKeepsItsPositionAtEveryWidth) {
    struct Case {
        int width, height, minimum, maximum;
    };
    const Case cases[] = {
        {54, 20, 1, 19},                      // arrows and thumb fill the bar: no travel at all
        {52, 22, 1, 7},    {74, 22, 1, 23},   // 8 pixels of travel for 23 positions
        {74, 22, 50, 200},                    // a position per pixel fraction the other way
        {74, 20, 1, 5},    {200, 12, 0, 10}, {161, 13, 0, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px, " + std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        HWND bar = makeSlider(c.width, c.height, c.minimum, c.maximum);
        // every position of the short ranges; of the long ones about 25, both ends among them
        int stride = std::max(1, (c.maximum - c.minimum) / 24);
        std::vector<int> positions;
        for (int p = c.minimum; p < c.maximum; p += stride) positions.push_back(p);
        positions.push_back(c.maximum);
        for (int position : positions) {
            int thumbClicks = 0;
            for (int x = 0; x < c.width; ++x) {
                SetScrollPos(bar, SB_CTL, static_cast<int16_t>(position), FALSE);
                scrollNotes.clear();
                int16_t y = static_cast<int16_t>(c.height / 2);
                PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Sliders", 1, static_cast<int16_t>(x), y);
                PlatformScriptMouse(PLATFORM_MOUSE_DOWN, "Sliders", 1, static_cast<int16_t>(x), y);
                PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Sliders", 1, static_cast<int16_t>(x), y);
                PlatformScriptMouse(PLATFORM_MOUSE_UP, "Sliders", 1, static_cast<int16_t>(x), y);
                pump();
                if (countOf(SB_THUMBPOSITION) == 0) continue;
                ++thumbClicks;
                ASSERT_EQ(GetScrollPos(bar, SB_CTL), position) << "clicked at x = " << x;
                ASSERT_EQ(countOf(SB_THUMBTRACK), 0) << "clicked at x = " << x;
            }
            EXPECT_GT(thumbClicks, 0) << "the thumb at " << position << " was never hit";
        }
        DestroyWindow(bar);
    }
}

TEST_F(SliderTest, ADraggedThumbStillReachesBothEnds) {
    HWND bar = makeSlider(74, 22, 1, 23);
    SetScrollPos(bar, SB_CTL, 12, FALSE);
    PlatformScriptDrag("Sliders", 1, 37, 11, 400, 11, 4);
    pump();
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 23);
    PlatformScriptDrag("Sliders", 1, 40, 11, -300, 11, 4);
    pump();
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
    DestroyWindow(bar);
}

// Held for 1000 ms: the first step at once, the next after 400 ms, then one
// every 50 ms: 1 + 1 + 12 steps.  The shaft stops paging once the thumb has
// reached the pointer; a pointer that left the arrow stops it.  (The bar is
// 200 x 12: arrows and thumb 12 wide, 164 pixels of travel for 0..100.)
TEST_F(SliderTest, AnArrowOrTheShaftHeldDownRepeats) {
    struct Case {
        const char* what;
        int x, pointerAwayAt;
        int start;
        WORD code;
        int steps, finalPosition;
    };
    const Case cases[] = {
        {"right arrow", 195, -1, 10, SB_LINERIGHT, 14, 24},
        {"left arrow", 3, -1, 30, SB_LINELEFT, 14, 16},
        {"right arrow left for the shaft after 500 ms", 195, 500, 10, SB_LINERIGHT, 4, 14},
        {"shaft right of the thumb, which reaches the pointer at 12", 40, -1, 0, SB_PAGERIGHT, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND bar = makeSlider(200, 12, 0, 100);
        SetScrollPos(bar, SB_CTL, static_cast<int16_t>(c.start), FALSE);
        scrollNotes.clear();
        PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Sliders", 1, static_cast<int16_t>(c.x), 6);
        PlatformScriptMouse(PLATFORM_MOUSE_DOWN, "Sliders", 1, static_cast<int16_t>(c.x), 6);
        if (c.pointerAwayAt >= 0) {
            PlatformScriptWait(static_cast<DWORD>(c.pointerAwayAt));
            PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Sliders", 1, 100, 6);
            PlatformScriptWait(static_cast<DWORD>(1000 - c.pointerAwayAt));
        } else {
            PlatformScriptWait(1000);
        }
        PlatformScriptMouse(PLATFORM_MOUSE_UP, "Sliders", 1, static_cast<int16_t>(c.x), 6);
        pump();
        EXPECT_EQ(countOf(c.code), c.steps);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.finalPosition);
        EXPECT_EQ(countOf(SB_ENDSCROLL), 1);
        DestroyWindow(bar);
    }
}

// A screen that sleeps while it waits for input learns when the held arrow repeats.
TEST_F(SliderTest, AHeldArrowTellsAWaitingScreenWhenItRepeats) {
    using platform::display::millisecondsUntilNextTimer;
    HWND bar = makeSlider(200, 12, 0, 100);
    EXPECT_EQ(millisecondsUntilNextTimer(), -1);
    static int afterPress = -2, afterFirstRepeat = -2;
    PlatformScriptMouse(PLATFORM_MOUSE_DOWN, "Sliders", 1, 195, 6);
    PlatformScriptCall([](void*) { afterPress = millisecondsUntilNextTimer(); }, nullptr);
    PlatformScriptWait(400);
    PlatformScriptCall([](void*) { afterFirstRepeat = millisecondsUntilNextTimer(); }, nullptr);
    PlatformScriptMouse(PLATFORM_MOUSE_UP, "Sliders", 1, 195, 6);
    pump();
    EXPECT_EQ(afterPress, 400);
    EXPECT_EQ(afterFirstRepeat, 50);
    EXPECT_EQ(millisecondsUntilNextTimer(), -1) << "the release ends the repeat";
    DestroyWindow(bar);
}

TEST_F(SliderTest, KeysStepPageAndJumpAndAHeldKeyRepeats) {
    HWND bar = makeSlider(200, 12, 0, 100);
    SetScrollPos(bar, SB_CTL, 50, FALSE);
    SetFocus(bar);
    struct Step {
        WORD key;
        int position;
    };
    const Step steps[] = {{VK_RIGHT, 51}, {VK_LEFT, 50}, {VK_NEXT, 53}, {VK_PRIOR, 50}, {VK_END, 100}, {VK_HOME, 0}};
    for (const Step& step : steps) {
        PlatformScriptKey(step.key, FALSE);
        pump();
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), step.position) << "key " << step.key;
    }
    // held for 600 ms: the press, then the keyboard's repeats from 500 ms every 33 ms
    scrollNotes.clear();
    PlatformScriptKeyDown(VK_RIGHT, FALSE);
    PlatformScriptWait(600);
    PlatformScriptKeyUp(VK_RIGHT, FALSE);
    pump();
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << "the press and four repeats";
    EXPECT_EQ(countOf(SB_ENDSCROLL), 1);
    DestroyWindow(bar);
}

TEST_F(SliderTest, OnlyTheFocusedSliderMarksItsThumb) {
    HWND first = makeSlider(100, 16, 0, 10);
    HWND second = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 10, 40, 100, 16, parent,
                               2, host, nullptr);
    SetScrollRange(second, SB_CTL, 0, 10, FALSE);
    // the thumb is the bar's middle part at position 5: count its dark pixels
    auto darkInThumb = [&](HWND bar) {
        UpdateWindow(parent);
        pump();
        RECT r;
        GetWindowRect(bar, &r);
        HDC dc = GetDC(0);
        int n = 0;
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 16 + 3; x < r.right - 16 - 3; ++x)
                n += GetPixel(dc, int16_t(x), int16_t(y)) == RGB(0, 0, 0);
        ReleaseDC(0, dc);
        return n;
    };
    SetScrollPos(first, SB_CTL, 5, TRUE);
    SetScrollPos(second, SB_CTL, 5, TRUE);
    SetFocus(first);
    int focusedMark = darkInThumb(first), unfocusedMark = darkInThumb(second);
    EXPECT_GT(focusedMark, unfocusedMark);
    SetFocus(second);
    EXPECT_EQ(darkInThumb(first), unfocusedMark) << "the mark goes with the focus";
    EXPECT_EQ(darkInThumb(second), focusedMark);
    DestroyWindow(second);
    DestroyWindow(first);
}

}   // namespace
