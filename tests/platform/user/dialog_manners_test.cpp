// The dialog manager's manners: mnemonics drawn and answered, the focus a
// disabled control gave up coming back, dialog units from the system font's
// line height, and an edit that shows new text at once.
#include <string>
#include <vector>

#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

std::vector<std::string> clicks;

BOOL mnemonicsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<int16_t>(wParam));
            return TRUE;
        }
        if (HIWORD(lParam) == BN_CLICKED) clicks.push_back(std::to_string(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// The pixels of a control's client area as the screen shows them, one string per row ('#' ink, '.' other).
std::vector<std::string> inkOf(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    HDC dc = GetDC(0);
    std::vector<std::string> rows;
    for (int y = r.top; y < r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x < r.right; ++x)
            row += GetPixel(dc, int16_t(x), int16_t(y)) == GetSysColor(COLOR_BTNTEXT) ? '#' : '.';
        rows.push_back(row);
    }
    ReleaseDC(0, dc);
    return rows;
}

class DialogManners : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        clicks.clear();
    }
    HWND openModeless() {
        HWND dialog = CreateDialog(host, "Mnemonics", 0, mnemonicsProc);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        return dialog;
    }
    static int focusId() { return GetDlgCtrlID(GetFocus()); }
};

// Each prefixed text against the same text drawn without prefix handling:
// the same pixels, but for an underline on the cell's lowest row under the marked character.
TEST_F(DialogManners, AnAmpersandUnderlinesTheNextCharacterAndTakesNoRoom) {
    struct Case {
        WORD prefixed, plain;
        int underlinedCell;   // -1: no underline
    };
    const Case cases[] = {
        {NameLabel, PlainName, 0}, {AmpersandLabel, PlainAmpersand, -1}, {MiddleLabel, PlainMiddle, 2}};
    HWND dialog = openModeless();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefixed);
        std::vector<std::string> shown = inkOf(GetDlgItem(dialog, c.prefixed));
        std::vector<std::string> expected = inkOf(GetDlgItem(dialog, c.plain));
        ASSERT_EQ(shown.size(), expected.size());
        if (c.underlinedCell >= 0) {
            std::string& row = expected.at(15);
            for (int x = 8 * c.underlinedCell; x < 8 * c.underlinedCell + 8; ++x) row.at(static_cast<size_t>(x)) = '#';
        }
        for (size_t y = 0; y < shown.size(); ++y) EXPECT_EQ(shown[y], expected[y]) << "row " << y;
    }
    // SS_NOPREFIX shows the "&" itself: ink in the first cell, where "&Raw" would otherwise show "R"
    std::vector<std::string> raw = inkOf(GetDlgItem(dialog, RawLabel));
    std::vector<std::string> name = inkOf(GetDlgItem(dialog, PlainName));
    bool differs = false;
    for (size_t y = 0; y < 16; ++y) differs |= raw[y].substr(0, 8) != name[y].substr(0, 8);
    EXPECT_TRUE(differs);
    DestroyWindow(dialog);
}

TEST_F(DialogManners, AltAndAMarkedLetterMovesToOrPressesItsControl) {
    struct Step {
        const char* what;
        WORD key;
        bool alt;
        int focusAfter;
        const char* clicked;   // "" for none
        DWORD beeps;
    };
    static const Step steps[] = {
        {"a label gives the focus to the next tab stop", 'N', true, NameField, "", 0},
        {"a push button is pressed and the focus stays", 'G', true, NameField, "139", 0},
        {"a check box takes the focus and is clicked", 'C', true, CheckButton, "140", 0},
        {"a group box gives the focus to the next tab stop", 'F', true, FrameRadio, "", 0},
        {"SS_NOPREFIX texts have no mnemonic: a beep", 'R', true, FrameRadio, "", 1},
        {"a letter no control marks: a beep", 'X', true, FrameRadio, "", 1},
        {"without Alt where the focus takes no characters", 'G', false, FrameRadio, "139", 0},
    };
    static size_t at = 0;
    static std::vector<std::string> failures;
    static DWORD beepsBefore = 0;
    at = 0;
    failures.clear();
    PlatformScriptCall([](void*) { SetFocus(GetDlgItem(PlatformFindItem("Mnemonics", 0), LastField)); }, nullptr);
    for (const Step& step : steps) {
        PlatformScriptCall(
            [](void*) {
                clicks.clear();
                beepsBefore = PlatformBeepCount();
            },
            nullptr);
        if (step.alt)
            PlatformScriptAltKey(step.key);
        else
            PlatformScriptType(std::string(1, static_cast<char>(step.key + 'a' - 'A')).c_str());
        PlatformScriptCall(
            [](void*) {
                const Step& s = steps[at++];
                std::string clicked = clicks.empty() ? "" : clicks.back();
                if (focusId() != s.focusAfter || clicked != s.clicked || PlatformBeepCount() - beepsBefore != s.beeps)
                    failures.push_back(std::string(s.what) + ": focus " + std::to_string(focusId()) + ", clicked \"" +
                                       clicked + "\", beeps " + std::to_string(PlatformBeepCount() - beepsBefore));
            },
            nullptr);
    }
    // In an edit a plain letter is typed, and Alt and a letter is not.
    static char typed[16];
    PlatformScriptCall([](void*) { SetFocus(GetDlgItem(PlatformFindItem("Mnemonics", 0), RawField)); }, nullptr);
    PlatformScriptType("g");
    PlatformScriptAltKey('N');
    PlatformScriptCall([](void*) { GetDlgItemText(PlatformFindItem("Mnemonics", 0), RawField, typed, sizeof typed); },
                       nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "Mnemonics", 0, mnemonicsProc), IDCANCEL);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_STREQ(typed, "g");
}

// A control that loses the focus by being disabled takes it back when it is
// enabled again, unless the user has moved the focus meanwhile; Enter then
// presses it, not the control that stood in for it.
TEST_F(DialogManners, TheFocusADisabledControlGaveUpComesBackWhenItIsEnabled) {
    static int standIn = 0, afterEnable = 0, afterUserMove = 0;
    static const WORD controls[] = {NameField, RawField, GoButton, CheckButton, FrameRadio, LastField, IDOK};
    PlatformScriptCall(
        [](void*) {
            HWND d = PlatformFindItem("Mnemonics", 0);
            SetFocus(GetDlgItem(d, GoButton));
            for (WORD id : controls) EnableWindow(GetDlgItem(d, id), FALSE);   // as a dialog does while it is busy
            SetFocus(d);
            standIn = GetDlgCtrlID(GetFocus());
            for (WORD id : controls) EnableWindow(GetDlgItem(d, id), TRUE);
            afterEnable = GetDlgCtrlID(GetFocus());
        },
        nullptr);
    PlatformScriptKey(VK_RETURN, FALSE);   // presses Go
    PlatformScriptCall(
        [](void*) {
            HWND d = PlatformFindItem("Mnemonics", 0);
            EnableWindow(GetDlgItem(d, GoButton), FALSE);
            SetFocus(d);
            SetFocus(GetDlgItem(d, CheckButton));   // the user goes elsewhere
            EnableWindow(GetDlgItem(d, GoButton), TRUE);
            afterUserMove = GetDlgCtrlID(GetFocus());
        },
        nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    EXPECT_EQ(DialogBox(host, "Mnemonics", 0, mnemonicsProc), IDCANCEL);
    EXPECT_EQ(standIn, IDCANCEL) << "the only control left to take it";
    EXPECT_EQ(afterEnable, GoButton);
    EXPECT_EQ(clicks, std::vector<std::string>{"139"}) << "Enter pressed Go and did not cancel";
    EXPECT_EQ(afterUserMove, CheckButton);
}

TEST_F(DialogManners, DialogUnitsAreAQuarterOfTheWidthAndAnEighthOfTheLineHeight) {
    EXPECT_EQ(GetDialogBaseUnits(), static_cast<DWORD>(MAKELONG(8, 18)));
    HDC dc = GetDC(0);
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    ReleaseDC(0, dc);
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmExternalLeading, 2);
    // the template's (48, 40, 40 x 10) and (4, 68, 100 x 24)
    HWND dialog = openModeless();
    struct Case {
        WORD id;
        int x, y, width, height;
    };
    for (const Case& c : {Case{RawField, 96, 90, 80, 22}, Case{FrameBox, 8, 153, 200, 54}}) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, c.id), &r);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(r.left - origin.x, c.x) << c.id;
        EXPECT_EQ(r.top - origin.y, c.y) << c.id;
        EXPECT_EQ(r.right - r.left, c.width) << c.id;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    }
    DestroyWindow(dialog);
}

// A program that rewrites an edit inside a loop of its own, dispatching no
// paint, still shows the new text.
TEST_F(DialogManners, AnEditShowsTextSetByTheProgramAtOnce) {
    HWND dialog = openModeless();
    HWND edit = GetDlgItem(dialog, LastField);
    auto ink = [edit] {
        int n = 0;
        for (const std::string& row : inkOf(edit))
            for (char c : row) n += c == '#';
        return n;
    };
    int empty = ink();
    SetWindowText(edit, "12.34");
    int shown = ink();
    EXPECT_GT(shown, empty + 20);
    SetWindowText(edit, "");
    EXPECT_EQ(ink(), empty);
    DestroyWindow(dialog);
}

}   // namespace
