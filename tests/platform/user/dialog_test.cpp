// A modal dialog from a template, driven only by scripted input.
#include <string>
#include <vector>

#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

// Runs the Settings dialog on scripted input and checks what its procedure was told. The modal
// tests queue keys, clicks and callbacks first and then call DialogBox, which returns only when
// the dialog has ended, so the script has to be complete by then. settingsProc writes control
// notifications and scroll steps to the shared notes, which the fixture empties before each test.
// Callbacks read the dialog while it still exists and hand results out through static variables,
// since they capture nothing. The last test creates the dialog modelessly and calls the item
// functions directly.
std::vector<std::string> notes;   // what the dialog procedure was told, in order

void note(const char* format, int a, int b) {
    char text[48];
    snprintf(text, sizeof text, format, a, b);
    notes.push_back(text);
}

// Messages arrive in the 16-bit packing: for WM_COMMAND wParam is the control id and the high word
// of lParam the notification code. OK and Cancel end the dialog before the note is written, so
// they show up as DialogBox's result and not in notes.
BOOL settingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        for (const char* mode : {"Line", "Page", "Photo"})
            SendDlgItemMessage(dialog, ModeList, CB_ADDSTRING, 0, PointerToLParam(mode));
        SendDlgItemMessage(dialog, ModeList, CB_SETCURSEL, 0, 0);
        SetScrollRange(GetDlgItem(dialog, Slider), SB_CTL, 0, 10, FALSE);
        // The scroll test's expected positions start from this 5.
        SetScrollPos(GetDlgItem(dialog, Slider), SB_CTL, 5, FALSE);
        // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
        // stop.
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<int16_t>(wParam));
            return TRUE;
        }
        // An edit sends EN_UPDATE as well as EN_CHANGE for one change; dropping the former leaves
        // a single note per keystroke.
        if (HIWORD(lParam) != EN_UPDATE) note("%d:%d", wParam, HIWORD(lParam));
        return TRUE;
    case WM_HSCROLL: {
        // Here the high word holds the bar's handle and the low word the thumb position.
        HWND bar = static_cast<HWND>(HIWORD(lParam));
        int pos = GetScrollPos(bar, SB_CTL);
        if (wParam == SB_LINELEFT) pos -= 1;
        if (wParam == SB_PAGERIGHT) pos += 3;
        if (wParam == SB_THUMBPOSITION || wParam == SB_THUMBTRACK) pos = static_cast<int16_t>(LOWORD(lParam));
        // A scroll bar control does not move its own thumb; the parent has to set the position.
        // Codes not handled above, such as SB_ENDSCROLL (8), set the old position again and are
        // still noted.
        SetScrollPos(bar, SB_CTL, static_cast<int16_t>(pos), TRUE);
        note("scroll %d at %d", wParam, GetScrollPos(bar, SB_CTL));
        return TRUE;
    }
    default: return FALSE;
    }
}

struct FocusCheck {
    HWND* seen;
};

// Stores the focus as it is when the script reaches this step; the context must point to an HWND
// that is still alive then.
void recordFocus(void* context) { *static_cast<HWND*>(context) = GetFocus(); }

class DialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        notes.clear();
    }
};

}   // namespace

TEST_F(DialogTest, EditsAndTabOrderNotifyInOrderAndEnterEndsWithOne) {
    static HWND initialFocus, afterShiftTab;
    static char typed[16];
    PlatformScriptCall(recordFocus, &initialFocus);
    PlatformScriptKey(VK_TAB, FALSE);
    // SizeEdit starts empty: "42", less the 2 taken by Backspace, plus "7" gives "47".
    PlatformScriptType("42");
    PlatformScriptKey(VK_BACK, FALSE);
    PlatformScriptType("7");
    PlatformScriptKey(VK_TAB, FALSE);   // to the list
    PlatformScriptKey(VK_TAB, TRUE);    // and back
    PlatformScriptCall(recordFocus, &afterShiftTab);
    PlatformScriptCall([](void*) { GetDlgItemText(PlatformFindItem("Settings", 0), SizeEdit, typed, sizeof typed); },
                       nullptr);
    PlatformScriptKeyDown(VK_RETURN, FALSE);   // the dialog is gone before the key comes up

    EXPECT_EQ(DialogBox(host, "Settings", 0, settingsProc), IDOK);
    EXPECT_STREQ(typed, "47");
    EXPECT_EQ(GetDlgCtrlID(initialFocus), 0) << "the handle is gone by now";
    // The codes are decimal: 256 is EN_SETFOCUS, 512 EN_KILLFOCUS and 768 EN_CHANGE, while 3 and 4
    // are the combobox's own focus codes.
    EXPECT_EQ(notes, (std::vector<std::string>{"101:256",              // EN_SETFOCUS of the first tab stop
                                               "101:512", "102:256",   // Tab: kill before set
                                               "102:768", "102:768", "102:768", "102:768",   // '4', '2', Backspace, '7'
                                               "102:512", "103:3",   // to the list: CBN_SETFOCUS
                                               "103:4", "102:256",   // Shift+Tab back
                                               "102:512"}))          // the dialog goes
        << "notifications";
}

TEST_F(DialogTest, DropDownListByKeyboardAndMouse) {
    // -2 is neither an index nor CB_ERR (-1), so a callback that never ran shows up.
    static int afterKey = -2, afterMouse = -2;
    static BOOL droppedBetween = FALSE;
    static HWND owner = 0;
    owner = CreateWindow("static", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, host, nullptr);
    static BOOL ownerEnabled = TRUE;
    PlatformScriptCall([](void*) { ownerEnabled = IsWindowEnabled(owner); }, nullptr);
    PlatformScriptKey(VK_TAB, FALSE);
    PlatformScriptKey(VK_TAB, FALSE);
    // Two Tabs have reached ModeList, where Down moves the selection from 0, set at WM_INITDIALOG,
    // to 1.
    PlatformScriptKey(VK_DOWN, FALSE);
    PlatformScriptCall(
        [](void*) {
            afterKey = (int)SendDlgItemMessage(PlatformFindItem("Settings", 0), ModeList, CB_GETCURSEL, 0, 0);
        },
        nullptr);
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, "Settings", ModeList, 20, 10);   // the box drops the list
    PlatformScriptCall(
        [](void*) {
            droppedBetween =
                (BOOL)SendDlgItemMessage(PlatformFindItem("Settings", 0), ModeList, CB_GETDROPPEDSTATE, 0, 0);
        },
        nullptr);
    // y is 60: 20 for the closed box, 32 for two items of 16, and 8 to reach the middle of the
    // third.
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, "Settings", ModeList, 20, 20 + 2 * 16 + 8);   // the third item
    PlatformScriptCall(
        [](void*) {
            afterMouse = (int)SendDlgItemMessage(PlatformFindItem("Settings", 0), ModeList, CB_GETCURSEL, 0, 0);
        },
        nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);

    EXPECT_EQ(DialogBox(host, "Settings", owner, settingsProc), IDCANCEL);
    EXPECT_FALSE(ownerEnabled) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(afterKey, 1);
    EXPECT_TRUE(droppedBetween);
    EXPECT_EQ(afterMouse, 2);
    std::vector<std::string> listNotes;
    for (const std::string& n : notes)
        if (n.rfind("103:", 0) == 0) listNotes.push_back(n);
    EXPECT_EQ(listNotes, (std::vector<std::string>{"103:3", "103:1", "103:7", "103:1", "103:8", "103:4"}))
        << "set focus, selection by key, drop-down, selection by mouse, close-up, kill focus";
    DestroyWindow(owner);
}

TEST_F(DialogTest, ScrollBarArrowsShaftAndThumbReportToTheParent) {
    // the bar is 200 x 12 pixels: arrows and thumb 12 wide, 164 pixels of travel for 0..10
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, "Settings", Slider, 3, 6);     // left arrow: 5 -> 4
    // At position 4 the thumb starts at 12 + 4 * 164 / 10 = 77 and ends at 89, and the right arrow
    // begins at 188, so 170 hits the shaft and pages by 3.
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, "Settings", Slider, 170, 6);   // shaft right of the thumb: 4 -> 7
    // the thumb at 7 starts at 12 + 7 * 164 / 10 = 126; drag it 33 pixels left, past the dialog's edge and back
    PlatformScriptDrag("Settings", Slider, 130, 6, 97, 40, 1);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);

    EXPECT_EQ(DialogBox(host, "Settings", 0, settingsProc), IDCANCEL);
    std::vector<std::string> scrolls;
    for (const std::string& n : notes)
        if (n.rfind("scroll", 0) == 0) scrolls.push_back(n);
    // The drag grips the thumb 4 pixels in (130 - 126), so letting go at 97 puts its start at 93,
    // and (93 - 12) * 10 / 164 = 4.9 rounds to 5. Codes 5 and 4 are the tracking and the final
    // thumb message; 8 closes each action.
    EXPECT_EQ(scrolls, (std::vector<std::string>{"scroll 0 at 4", "scroll 8 at 4", "scroll 3 at 7", "scroll 8 at 7",
                                                 "scroll 5 at 5", "scroll 4 at 5", "scroll 8 at 5"}));
}

TEST_F(DialogTest, RadioButtonsAndCheckBoxesFollowClicksAndArrows) {
    // 9 is no button state, so a value the callback failed to write fails the checks.
    static UINT a = 9, b = 9, check = 9;
    PlatformScriptClickItem("Settings", AutoCheck);
    PlatformScriptClickItem("Settings", RadioA);
    PlatformScriptKey(VK_RIGHT, FALSE);   // arrows move within the group and check the automatic radio
    PlatformScriptCall(
        [](void*) {
            HWND d = PlatformFindItem("Settings", 0);
            a = IsDlgButtonChecked(d, RadioA);
            b = IsDlgButtonChecked(d, RadioB);
            check = IsDlgButtonChecked(d, AutoCheck);
        },
        nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "Settings", 0, settingsProc), IDCANCEL);
    EXPECT_EQ(check, 1u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
}

TEST_F(DialogTest, DialogItemNumbersAndTemplatesThatCannotBeMade) {
    HWND dialog = CreateDialog(host, "Settings", 0, settingsProc);
    ASSERT_NE(dialog, 0);
    struct {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } cases[] = {
        {"123", FALSE, 123, TRUE},  {" 65535", FALSE, 65535, TRUE},
        {"65536", FALSE, 0, FALSE}, {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},    {"12a", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
    };
    for (const auto& c : cases) {
        SetDlgItemText(dialog, SizeEdit, c.text);
        // 7 is neither TRUE nor FALSE, which proves that the call writes the flag on success and
        // on failure.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(dialog, SizeEdit, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dialog, SizeEdit, static_cast<UINT>(-12), TRUE);
    char text[8];
    GetDlgItemText(dialog, SizeEdit, text, sizeof text);
    EXPECT_STREQ(text, "-12");
    // The SizeEdit changes above were noted too and would spoil the exact comparison below.
    notes.clear();
    SetDlgItemText(dialog, NameEdit, "x");
    EXPECT_EQ(notes, (std::vector<std::string>{"101:768"})) << "the program's own change notifies too";
    CheckRadioButton(dialog, RadioA, RadioB, RadioB);
    EXPECT_EQ(IsDlgButtonChecked(dialog, RadioA), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, RadioB), 1u);
    DestroyWindow(dialog);

    // Broken has a template whose item cannot be created, Missing has no template at all; both
    // give -1, which no button id can be mistaken for.
    EXPECT_EQ(DialogBox(host, "Broken", 0, settingsProc), -1);
    EXPECT_EQ(DialogBox(host, "Missing", 0, settingsProc), -1);
}
