// A window's own scroll bars as a document window uses them: it answers
// each code by moving its position (a line 1, a page 10, the thumb where it
// is let go), as the old platform's windows did.  The window is 200 x 150
// with a one-pixel border; each bar is 17 pixels across, so in client
// coordinates the vertical bar spans x 181..197, y 0..130, and the
// horizontal one x 0..180, y 131..147.
#include <string>
#include <vector>

#include "user_fixture.h"

namespace {

struct Note {
    UINT message;
    WORD code;
};
std::vector<Note> notes;
std::vector<int> sizes;   // client widths WM_SIZE told

LRESULT paneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) sizes.push_back(LOWORD(lParam));
    if (message != WM_VSCROLL && message != WM_HSCROLL) return DefWindowProc(hwnd, message, wParam, lParam);
    const int16_t bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
    int position = GetScrollPos(hwnd, bar);
    switch (wParam) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= 10; break;
    case SB_PAGEDOWN: position += 10; break;
    case SB_THUMBPOSITION: position = static_cast<int16_t>(LOWORD(lParam)); break;
    default: break;
    }
    SetScrollPos(hwnd, bar, static_cast<int16_t>(position), TRUE);
    notes.push_back({message, wParam});
    return 0;
}

class WindowScrollBars : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        notes.clear();
        sizes.clear();
        WNDCLASS c = {};
        c.lpfnWndProc = paneProc;
        c.hInstance = host;
        c.lpszClassName = "Pane";
        RegisterClass(&c);
        pane = CreateWindow("Pane", "Pane", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, 100, 100, 200,
                            150, 0, 0, host, nullptr);
        SetScrollRange(pane, SB_VERT, 0, 100, FALSE);
        SetScrollRange(pane, SB_HORZ, 0, 100, FALSE);
    }
    void TearDown() override {
        DestroyWindow(pane);
        UnregisterClass("Pane", host);
        UserTest::TearDown();
    }
    void run() {
        MSG msg;
        while (PlatformScriptPending() && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    HWND pane = 0;
};

TEST_F(WindowScrollBars, ArrowsShaftAndThumbSendTheirCodesAndTheBarsTakeTheirRoomFromTheClientArea) {
    RECT client{};
    GetClientRect(pane, &client);
    EXPECT_EQ(client.right, 200 - 2 - 17);
    EXPECT_EQ(client.bottom, 150 - 2 - 17);
    struct Case {
        const char* name;
        int16_t pressX, pressY, releaseX, releaseY;
        std::vector<Note> expected;
        int16_t bar;
        int position;   // after the press
    };
    const Case cases[] = {
        {"down arrow", 189, 122, 189, 122, {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}, SB_VERT, 1},
        {"shaft below the thumb",
         189,
         100,
         189,
         100,
         {{WM_VSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}},
         SB_VERT,
         11},
        {"up arrow", 189, 5, 189, 5, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}}, SB_VERT, 10},
        // The thumb (at 10: y 24..40) dragged to the end of its travel.
        {"thumb",
         189,
         30,
         189,
         125,
         {{WM_VSCROLL, SB_THUMBTRACK}, {WM_VSCROLL, SB_THUMBPOSITION}, {WM_VSCROLL, SB_ENDSCROLL}},
         SB_VERT,
         100},
        {"right arrow", 172, 139, 172, 139, {{WM_HSCROLL, SB_LINEDOWN}, {WM_HSCROLL, SB_ENDSCROLL}}, SB_HORZ, 1},
        {"a press on the client area is the window's", 50, 50, 50, 50, {}, SB_HORZ, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Pane", 0, c.pressX, c.pressY);
        PlatformScriptMouse(PLATFORM_MOUSE_DOWN, "Pane", 0, c.pressX, c.pressY);
        PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Pane", 0, c.releaseX, c.releaseY);
        PlatformScriptMouse(PLATFORM_MOUSE_UP, "Pane", 0, c.releaseX, c.releaseY);
        run();
        std::vector<std::pair<UINT, WORD>> got, want;
        for (const Note& n : notes)
            if (got.empty() || n.code != SB_THUMBTRACK || got.back().second != SB_THUMBTRACK)
                got.push_back({n.message, n.code});   // a run of SB_THUMBTRACK counts once
        for (const Note& n : c.expected) want.push_back({n.message, n.code});
        EXPECT_EQ(got, want);
        EXPECT_EQ(GetScrollPos(pane, c.bar), c.position);
        EXPECT_EQ(GetCapture(), 0);
    }
}

TEST_F(WindowScrollBars, AnEmptyRangeHidesTheBarAndGivesItsRoomToTheClientArea) {
    SetScrollRange(pane, SB_VERT, 0, 0, TRUE);
    RECT client{};
    GetClientRect(pane, &client);
    EXPECT_EQ(client.right, 200 - 2);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), 200 - 2);
    // The horizontal bar now runs the whole width: its right arrow is where the vertical bar was.
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, "Pane", 0, 190, 139);
    run();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(notes.front().code, SB_LINEDOWN);
    SetScrollRange(pane, SB_VERT, 0, 50, TRUE);
    GetClientRect(pane, &client);
    EXPECT_EQ(client.right, 200 - 2 - 17);
    EXPECT_EQ(sizes.back(), 200 - 2 - 17);
}

}   // namespace
