// Windows: creation and destruction, window words, text, stale handles, focus.
#include <string>
#include <vector>

#include "user_fixture.h"

namespace {

// Tries the window calls on one window class whose procedure writes creation, destruction and, on
// request, focus changes into a shared journal. The fixture registers that class and empties the
// journal before each test; the tests make their windows through one helper and destroy them
// before the base teardown counts live windows. Messages are noted while a call runs, so a test
// clears the journal just before the step it wants to look at.
std::vector<std::string> journal;
// Off unless a test turns it on, so that focus changes while windows come and go stay out of the
// journals that list creation and destruction.
bool recordFocus = false;

std::string windowName(HWND hwnd) {
    char text[32];
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

LRESULT journalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: journal.push_back("create " + windowName(hwnd)); break;
    case WM_DESTROY: journal.push_back("destroy " + windowName(hwnd)); break;
    case WM_SETFOCUS:
        if (recordFocus) journal.push_back("setfocus " + windowName(hwnd));
        break;
    case WM_KILLFOCUS:
        if (recordFocus) journal.push_back("killfocus " + windowName(hwnd));
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowsTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        journal.clear();
        recordFocus = false;
        WNDCLASS c{};
        c.lpfnWndProc = journalProc;
        c.hInstance = host;
        // Room for one 16-bit word per window, at offset 0; offset 2 is already past the end.
        c.cbWndExtra = 2;
        c.lpszClassName = "Journal";
        RegisterClass(&c);
    }
    void TearDown() override {
        UnregisterClass("Journal", host);
        UserTest::TearDown();
    }
    // The id travels in CreateWindow's menu argument, which for a child window is its identifier.
    // The default style is a child's, so a window without a parent needs WS_POPUP passed in.
    HWND make(const char* name, HWND parent, DWORD style = WS_CHILD | WS_VISIBLE, WORD id = 0) {
        return CreateWindow("Journal", name, style, 5, 5, 100, 50, parent, id, host, nullptr);
    }
};

}   // namespace

TEST_F(WindowsTest, DestroyingAWindowDestroysItsChildrenFirst) {
    HWND top = make("top", 0, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    HWND child = make("child", top);
    // The third level shows that the order holds at each depth: the grandchild must go before the
    // child, not merely before the top.
    make("grandchild", child);
    ASSERT_EQ(PlatformLiveWindows(), 3u);
    EXPECT_EQ(journal, (std::vector<std::string>{"create top", "create child", "create grandchild"}));
    journal.clear();

    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy grandchild", "destroy child", "destroy top"}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(PlatformLiveWindows(), 0u);
}

TEST_F(WindowsTest, AStaleHandleGetsEveryCallsFailureValue) {
    HWND top = make("gone", 0, WS_POPUP);
    DestroyWindow(top);
    // The text and the rectangle start out non-empty, so the later checks for "" and 0 show that
    // the failing calls cleared them.
    char text[8] = "x";
    RECT r{1, 1, 1, 1};
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(SendMessage(top, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(GetDlgItem(top, 1), 0);
    EXPECT_EQ(GetDC(top), 0);
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_EQ(SetFocus(top), 0);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(CreateWindow("Journal", "", WS_CHILD, 0, 0, 1, 1, top, 0, host, nullptr), 0)
        << "a child needs a live parent";
}

TEST_F(WindowsTest, WindowWordsTextAndGeometry) {
    HWND top = make("top", 0, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_BORDER);
    HWND child = make("child", top, WS_CHILD | WS_VISIBLE, 42);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 42);
    EXPECT_EQ(GetWindowWord(child, GWW_HINSTANCE), host);
    EXPECT_EQ(GetParent(child), top);
    // SetWindowWord returns the word it replaces, here the 0 of a new window.
    EXPECT_EQ(SetWindowWord(child, 0, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(child, 0), 0xBEEF);
    EXPECT_EQ(GetWindowWord(child, 2), 0) << "beyond cbWndExtra";

    SetWindowText(top, "renamed");
    EXPECT_EQ(GetWindowTextLength(top), 7);
    // Four bytes hold three characters and the terminator, so "renamed" is cut to "ren" and the
    // count returned is 3.
    char small[4];
    EXPECT_EQ(GetWindowText(top, small, sizeof small), 3);
    EXPECT_STREQ(small, "ren");

    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    MoveWindow(child, 10, 20, 30, 40, TRUE);
    // The child moved to (10, 20) in its parent's client area, so both client origins are compared
    // on the screen and the parent's caption and border drop out.
    POINT p{0, 0};
    ClientToScreen(child, &p);
    POINT topOrigin{0, 0};
    ClientToScreen(top, &topOrigin);
    EXPECT_EQ(p.x, topOrigin.x + 10);
    EXPECT_EQ(p.y, topOrigin.y + 20);
    POINT at{static_cast<int16_t>(p.x + 1), static_cast<int16_t>(p.y + 1)};
    EXPECT_EQ(WindowFromPoint(at), child);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(at), top);
    DestroyWindow(top);
}

TEST_F(WindowsTest, FocusMovesWithKillBeforeSetAndLeavesDisabledWindows) {
    HWND top = make("top", 0, WS_POPUP | WS_VISIBLE);
    HWND a = make("a", top);
    HWND b = make("b", top);
    recordFocus = true;
    SetFocus(a);
    // Drops what was noted while a took the focus, leaving just the move from a to b.
    journal.clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(journal, (std::vector<std::string>{"killfocus a", "setfocus b"}));
    journal.clear();
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"killfocus b"}));
    EXPECT_EQ(SetFocus(b), 0) << "a disabled window takes no focus";
    EXPECT_EQ(GetFocus(), 0);
    DestroyWindow(top);
}
