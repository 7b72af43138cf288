// Drop-down lists in a dialog: which one shows its selection highlighted,
// and the keys that open and close the list.
#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

// Gives the three lists the same items and selects index 1, "Page", so that they differ in nothing
// but the focus. Returning TRUE from WM_INITDIALOG leaves the focus to the dialog manager, which
// puts it on the first list.
BOOL listsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (WORD id : {FirstList, SecondList, ThirdList}) {
            for (const char* item : {"Line", "Page", "Photo"})
                SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, PointerToLParam(item));
            SendDlgItemMessage(dialog, id, CB_SETCURSEL, 1, 0);
        }
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int16_t>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Pixels of the highlight colour in a control as it shows on the screen now.
int highlightedPixels(HWND control) {
    // The rectangle is in screen coordinates and GetDC(0) gives the screen's context, so the
    // positions need no conversion. Right and bottom lie just outside the control, hence the < in
    // both loops.
    RECT r;
    GetWindowRect(control, &r);
    HDC dc = GetDC(0);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += GetPixel(dc, int16_t(x), int16_t(y)) == GetSysColor(COLOR_HIGHLIGHT);
    ReleaseDC(0, dc);
    return n;
}

// A count is never negative, so -1 marks a record that was not made: it fails both the test for 0
// and the test for more than 0.
struct Highlights {
    int first = -1, second = -1, third = -1;
};

void recordHighlights(void* context) {
    HWND dialog = PlatformFindItem("Lists", 0);
    UpdateWindow(dialog);   // what the screen shows once the dialog has painted what it was asked to
    Highlights* h = static_cast<Highlights*>(context);
    h->first = highlightedPixels(GetDlgItem(dialog, FirstList));
    h->second = highlightedPixels(GetDlgItem(dialog, SecondList));
    h->third = highlightedPixels(GetDlgItem(dialog, ThirdList));
}

TEST_F(UserTest, OnlyTheFocusedListShowsItsSelectionHighlighted) {
    // These are filled by scripted calls while DialogBox is running, so they can be checked only
    // after it returns.
    static Highlights atOpen, afterTabCycle, onButton;
    PlatformScriptCall(recordHighlights, &atOpen);
    // The tab stops are the three lists and the OK button, so four Tabs make a full round and
    // three more from the first list end on OK.
    for (int i = 0; i < 4; ++i) PlatformScriptKey(VK_TAB, FALSE);   // round to the first list again
    PlatformScriptCall(recordHighlights, &afterTabCycle);
    PlatformScriptKey(VK_TAB, FALSE);
    PlatformScriptKey(VK_TAB, FALSE);
    PlatformScriptKey(VK_TAB, FALSE);   // the OK button
    PlatformScriptCall(recordHighlights, &onButton);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "Lists", 0, listsProc), IDCANCEL);

    EXPECT_GT(atOpen.first, 0);
    EXPECT_EQ(atOpen.second, 0);
    EXPECT_EQ(atOpen.third, 0);
    // The count must be the same as at the start, not merely above 0, so a highlight that is only
    // partly redrawn fails too.
    EXPECT_EQ(afterTabCycle.first, atOpen.first);
    EXPECT_EQ(afterTabCycle.second, 0);
    EXPECT_EQ(afterTabCycle.third, 0);
    // Recorded counts cannot be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(onButton.first + onButton.second + onButton.third, 0);
}

// Looks the dialog up by its title at the moment of the call, because it does not exist yet when
// the script is queued.
void recordDropped(void* context) {
    *static_cast<BOOL*>(context) =
        static_cast<BOOL>(SendDlgItemMessage(PlatformFindItem("Lists", 0), FirstList, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(UserTest, F4AndAltWithAnArrowOpenAndCloseTheFocusedList) {
    // Each variable starts as the opposite of what is expected, and selection starts at -1, so a
    // scripted call that never ran makes the test fail.
    static BOOL afterF4 = FALSE, afterSecondF4 = TRUE, afterAltDown = FALSE, afterAltUp = TRUE, afterEnter = TRUE;
    static int selection = -1;
    PlatformScriptKey(VK_F4, FALSE);
    PlatformScriptCall(recordDropped, &afterF4);
    PlatformScriptKey(VK_F4, FALSE);
    PlatformScriptCall(recordDropped, &afterSecondF4);
    PlatformScriptAltKey(VK_DOWN);
    PlatformScriptCall(recordDropped, &afterAltDown);
    PlatformScriptAltKey(VK_UP);
    PlatformScriptCall(recordDropped, &afterAltUp);
    PlatformScriptAltKey(VK_DOWN);
    // The selection starts at 1, "Page", so one Down with the list open moves it to 2, "Photo",
    // and Enter keeps that choice.
    PlatformScriptKey(VK_DOWN, FALSE);
    PlatformScriptKey(VK_RETURN, FALSE);   // closes the list, keeps the dialog
    PlatformScriptCall(recordDropped, &afterEnter);
    // The selection is read before Escape is sent, while the dialog and its list still exist.
    PlatformScriptCall(
        [](void*) { selection = (int)SendDlgItemMessage(PlatformFindItem("Lists", 0), FirstList, CB_GETCURSEL, 0, 0); },
        nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "Lists", 0, listsProc), IDCANCEL);
    EXPECT_TRUE(afterF4);
    EXPECT_FALSE(afterSecondF4);
    EXPECT_TRUE(afterAltDown);
    EXPECT_FALSE(afterAltUp);
    EXPECT_FALSE(afterEnter);
    EXPECT_EQ(selection, 2);
}

}   // namespace
