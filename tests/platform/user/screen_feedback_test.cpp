// What the screen reads beside the framebuffer: the cursor shown, its
// shape and serial, and the beeps to sound.
#include "screen_feedback.h"

#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

using platform::display::audibleBellCount;
using platform::display::currentCursorShape;
using platform::display::cursorSerial;
using platform::display::CursorShape;

// 'T' transparent, 'B' black, 'W' white, 'I' inverted.
char pixelOf(const CursorShape& shape, int x, int y) {
    // Each mask row is padded to a whole number of 16-bit words: a width of 32 gives 47 / 16 * 2 =
    // 4 bytes, a width of 33 would give 6.
    int rowBytes = (shape.width + 15) / 16 * 2;
    // The leftmost pixel is the high bit of its byte. With 4-byte rows, x = 10, y = 1 reads byte 4
    // + 1 = 5 with bit 0x80 >> 2 = 0x20. Nothing checks the index, so x and y must lie inside the
    // shape.
    int index = y * rowBytes + x / 8, bit = 0x80 >> (x % 8);
    bool andBit = shape.andMask[index] & bit, xorBit = shape.xorMask[index] & bit;
    return andBit ? (xorBit ? 'I' : 'T') : (xorBit ? 'W' : 'B');
}

int countPixels(const CursorShape& shape, char kind) {
    int count = 0;
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) count += pixelOf(shape, x, y) == kind;
    return count;
}

// A top-level window titled `title` of a class with that procedure and cursor.
HWND windowWithCursor(HINSTANCE host, const char* className, const char* title, WNDPROC proc, LPCSTR cursor) {
    WNDCLASS c = {};
    c.lpfnWndProc = proc;
    c.hInstance = host;
    c.hCursor = LoadCursor(0, cursor);
    c.lpszClassName = className;
    // Registering a class name twice for one module fails and ends here with 0, so each test
    // unregisters its class when done.
    if (!RegisterClass(&c)) return 0;
    return CreateWindow(className, title, WS_POPUP | WS_VISIBLE, 10, 10, 100, 60, 0, 0, host, nullptr);
}

void dispatchAll() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

TEST_F(UserTest, TheSerialMovesOnlyWhenTheShownCursorChanges) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW), cross = LoadCursor(0, IDC_CROSS);
    SetCursor(arrow);
    // Read after the arrow is set, so whatever cursor was shown earlier doesn't count.
    unsigned before = cursorSerial();
    SetCursor(arrow);
    EXPECT_EQ(cursorSerial(), before);
    SetCursor(cross);
    EXPECT_EQ(cursorSerial(), before + 1);
    // Setting the cross again adds nothing and the arrow adds one, which makes two changes since
    // the baseline.
    SetCursor(cross);
    SetCursor(arrow);
    EXPECT_EQ(cursorSerial(), before + 2);
}

TEST_F(UserTest, EverySystemCursorHasItsOwnPictureAndHotSpotInsideIt) {
    const LPCSTR ids[] = {IDC_ARROW, IDC_IBEAM,    IDC_WAIT,     IDC_CROSS,  IDC_UPARROW, IDC_SIZE,
                          IDC_ICON,  IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS};
    std::vector<std::vector<uint8_t>> seen;
    for (LPCSTR id : ids) {
        SetCursor(LoadCursor(0, id));
        CursorShape shape = currentCursorShape();
        // These ids are small integers carried in a pointer type; traced as a string they would be
        // read as an address.
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(id));
        // The sizes are asserted, not just expected, because the pixel reads below index the masks
        // by them: 32 rows of 4 bytes are 128.
        ASSERT_EQ(shape.width, 32);
        ASSERT_EQ(shape.height, 32);
        ASSERT_EQ(shape.andMask.size(), 128u);
        ASSERT_EQ(shape.xorMask.size(), 128u);
        EXPECT_GT(countPixels(shape, 'B'), 0);
        EXPECT_NE(pixelOf(shape, shape.hotX, shape.hotY), 'T') << "hot spot on the transparent ground";
        // The two masks are joined so that cursors sharing one mask but differing in the other
        // still count as different.
        std::vector<uint8_t> both = shape.andMask;
        both.insert(both.end(), shape.xorMask.begin(), shape.xorMask.end());
        for (const auto& other : seen) EXPECT_NE(both, other);
        seen.push_back(both);
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
}

TEST_F(UserTest, AModulesCursorIsShownWithItsOwnMasksAndHotSpot) {
    HCURSOR hand = LoadCursor(host, "HandCursor");
    SetCursor(hand);
    CursorShape shape = currentCursorShape();
    EXPECT_EQ(shape.width, 32);
    EXPECT_EQ(shape.hotX, 8);
    EXPECT_EQ(shape.hotY, 0);
    EXPECT_EQ(shape.andMask, std::vector<uint8_t>(cursorAnd, cursorAnd + sizeof cursorAnd));
    EXPECT_EQ(shape.xorMask, std::vector<uint8_t>(cursorXor, cursorXor + sizeof cursorXor));
    SetCursor(LoadCursor(0, IDC_ARROW));
}

TEST_F(UserTest, TheMouseOverAWindowShowsItsClassCursor) {
    HWND window = windowWithCursor(host, "FeedbackCursorWindow", "Cursor", DefWindowProc, IDC_SIZEWE);
    ASSERT_NE(window, 0);
    // The arrow differs from the class cursor, so the move over the window must change the serial
    // exactly once.
    SetCursor(LoadCursor(0, IDC_ARROW));
    unsigned before = cursorSerial();
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Cursor", 0, 20, 20);
    dispatchAll();
    EXPECT_EQ(cursorSerial(), before + 1);
    // Setting the class cursor directly gives the picture to compare with; the second move must
    // leave that picture shown.
    SetCursor(LoadCursor(0, IDC_SIZEWE));
    CursorShape expected = currentCursorShape();
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Cursor", 0, 30, 20);
    dispatchAll();
    EXPECT_EQ(currentCursorShape().xorMask, expected.xorMask);
    // The window goes first, since a class with a window still open can't be unregistered.
    DestroyWindow(window);
    UnregisterClass("FeedbackCursorWindow", host);
    SetCursor(LoadCursor(0, IDC_ARROW));
}

// A parent that answers WM_SETCURSOR for its children, as a busy dialog
// does, sees the hit code and the mouse message, and its cursor stays.
LPARAM askedWith = 0;
// A child's DefWindowProc offers WM_SETCURSOR to its parent first; the TRUE returned here stops it
// from setting the child's own class cursor.
LRESULT busyParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETCURSOR) return DefWindowProc(hwnd, message, wParam, lParam);
    askedWith = lParam;
    SetCursor(LoadCursor(0, IDC_WAIT));
    return TRUE;
}

TEST_F(UserTest, AChildAsksItsParentForTheCursorWithTheHitAndTheMouseMessage) {
    // The class cursor is the arrow, so a wait cursor at the end can only have come from the
    // procedure.
    HWND parent = windowWithCursor(host, "BusyParent", "Busy", busyParentProc, IDC_ARROW);
    ASSERT_NE(parent, 0);
    CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent, 5, host, nullptr);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Busy", 5, 5, 5);
    dispatchAll();
    EXPECT_EQ(LOWORD(askedWith), HTCLIENT);
    EXPECT_EQ(HIWORD(askedWith), WM_MOUSEMOVE);
    WORD shown = 0;
    PlatformDescribeCursor(GetCursor(), &shown, nullptr);
    EXPECT_EQ(shown, 32514) << "the parent's wait cursor, not the edit's I-beam";
    DestroyWindow(parent);
    UnregisterClass("BusyParent", host);
    SetCursor(LoadCursor(0, IDC_ARROW));
}

TEST_F(UserTest, EveryMessageBeepRingsTheBell) {
    // The count runs on across beeps, so only the difference is checked.
    unsigned before = audibleBellCount();
    MessageBeep(0);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(audibleBellCount(), before + 2);
}

}   // namespace
