// Screenshots for a person to look at: a dialog with every kind of standard
// control and its Japanese texts, then a message box over it.  They are saved
// to <build>/screenshots; data/all_controls_screenshot.txt says what each
// must show.  The test itself checks only what it can without eyes.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "all_controls_template.h"
#include "user_fixture.h"

namespace {

using namespace allcontrols;

// Builds a path below KD_BINARY_DIR and creates the folder on the way. On a second run mkdir fails
// because the folder exists, which changes nothing. It makes one level only, so KD_BINARY_DIR
// itself must already exist.
std::string screenshotPath(const char* name) {
    std::string dir = std::string(KD_BINARY_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

void paintEverything() {
    HANDLE windows[64];
    DWORD count = PlatformListWindows(windows, 64);
    // The count is checked against the array size as well, so a count above 64 cannot run the loop
    // past the array.
    for (DWORD i = 0; i < count && i < 64; ++i) UpdateWindow(windows[i]);
}

// Fills one combo box of the dialog. The selection is a zero-based index and is set after the
// strings are in, since an index has to name an existing item: 1 picks "100 dpi" from the
// resolution list.
void addItems(HWND dialog, int16_t id, std::initializer_list<const char*> texts, int16_t selection) {
    for (const char* text : texts) SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, PointerToLParam(text));
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, WPARAM(selection), 0);
}

BOOL allControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        addItems(dialog, ModeListId, {Mono, Colours256, FullColour}, 2);
        addItems(dialog, ResolutionListId, {"50 dpi", "100 dpi", "200 dpi", "300 dpi"}, 1);
        CheckDlgButton(dialog, FeederId, 1);
        CheckRadioButton(dialog, InchId, MilliId, MilliId);
        HWND slider = GetDlgItem(dialog, SliderId);
        SetScrollRange(slider, SB_CTL, 0, 100, FALSE);
        SetScrollPos(slider, SB_CTL, 30, FALSE);
        HWND edit = GetDlgItem(dialog, EditId);
        SetFocus(edit);
        // EM_SETSEL takes byte positions here: EditText is three single bytes and two double-byte
        // characters, so end is 7. An equal start and end selects nothing and just places the
        // caret.
        WORD end = WORD(std::strlen(EditText));
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(end, end));   // the caret after the text
        // FALSE tells the dialog manager that the focus has been set already; TRUE would let it
        // choose the control itself.
        return FALSE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, int16_t(wParam));
        return TRUE;
    }
    return FALSE;
}

HWND theDialog() { return PlatformFindItem(Title, 0); }

void shootDialogWithOpenList(void*) {
    HWND dialog = theDialog();
    ASSERT_NE(dialog, 0);
    SendDlgItemMessage(dialog, ResolutionListId, CB_SHOWDROPDOWN, TRUE, 0);
    paintEverything();
    EXPECT_TRUE(PlatformSaveScreenshot(screenshotPath("all_controls_dialog.png").c_str(), dialog));
    // The list is closed again so that it does not hang open in the message box screenshot that
    // follows.
    SendDlgItemMessage(dialog, ResolutionListId, CB_SHOWDROPDOWN, FALSE, 0);
}

int16_t messageBoxAnswer = 0;

void showMessageBox(void*) {
    // MessageBox returns once the box is answered, so this scripted call is still waiting while
    // shootMessageBox and the Return key run inside the box's own message loop.
    messageBoxAnswer = MessageBox(theDialog(), BoxText, nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION);
}

void shootMessageBox(void*) {
    paintEverything();
    char caption[64] = "";
    GetWindowText(GetActiveWindow(), caption, sizeof caption);
    EXPECT_STREQ(caption, Title) << "the message box takes its owner's title";
    EXPECT_TRUE(PlatformSaveScreenshot(screenshotPath("all_controls_message_box.png").c_str(), 0));
}

using AllControls = UserTest;

TEST_F(AllControls, ScreenshotsOfEveryControlKindAndAMessageBox) {
    struct stat font;
    if (stat("/usr/share/unifont/unifont_jp.hex", &font) != 0) GTEST_SKIP() << "the system font is not installed";
    // The whole script is queued first because DialogBox does not return until the dialog ends.
    // Return then answers the box with IDOK, and Escape ends the dialog with IDCANCEL.
    PlatformScriptCall(shootDialogWithOpenList, nullptr);
    PlatformScriptCall(showMessageBox, nullptr);
    PlatformScriptCall(shootMessageBox, nullptr);
    PlatformScriptKeyDown(VK_RETURN, FALSE);   // each window is gone before its key comes up
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "AllControls", 0, allControlsProc), IDCANCEL);
    EXPECT_EQ(messageBoxAnswer, IDOK);
    // With both windows gone, no device context or GDI object may be left over.
    EXPECT_EQ(PlatformLiveDeviceContexts(), 0u);
    EXPECT_EQ(PlatformLiveGdiObjects(), 0u);
}

}   // namespace
