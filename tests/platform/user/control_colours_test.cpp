// What every standard control takes from outside: the colours its parent
// answers to WM_CTLCOLOR before each paint, and the font WM_SETFONT gives it.
#include <map>
#include <vector>

#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

const COLORREF Paper = RGB(0, 160, 0);
const COLORREF Ink = RGB(200, 0, 0);

struct Asked {
    HWND control;
    UINT kind;
};
std::vector<Asked> asked;
HBRUSH paperBrush = 0;

// Answers every control with a green brush and red text.  The check box is
// disabled, and the focus starts on OK so that no text shows selected.
BOOL colouringProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        EnableWindow(GetDlgItem(dialog, AutoCheck), FALSE);
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    case WM_CTLCOLOR:
        asked.push_back({LOWORD(lParam), HIWORD(lParam)});
        SetTextColor(static_cast<HDC>(wParam), Ink);
        return static_cast<BOOL>(paperBrush);
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int16_t>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Pixels of a colour in a control as the screen shows it.
int pixelsOf(HWND control, COLORREF colour) {
    RECT r;
    GetWindowRect(control, &r);
    HDC dc = GetDC(0);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, int16_t(x), int16_t(y)) == colour;
    ReleaseDC(0, dc);
    return n;
}

struct Seen {
    int paper = 0, ink = 0, grey = 0;
    UINT kind = 0xFFFF;
};
std::map<WORD, Seen> seen;

void recordControls(void*) {
    HWND dialog = PlatformFindItem("Settings", 0);
    UpdateWindow(dialog);   // what the screen shows once the dialog has painted
    for (WORD id : {WORD(0xFFFF), WORD(NameEdit), WORD(ModeList), WORD(Slider), WORD(AutoCheck), WORD(IDCANCEL)}) {
        HWND control = GetDlgItem(dialog, id);
        Seen& s = seen[id];
        s.paper = pixelsOf(control, Paper);
        s.ink = pixelsOf(control, Ink);
        s.grey = pixelsOf(control, GetSysColor(COLOR_GRAYTEXT));
        for (const Asked& a : asked)
            if (a.control == control) s.kind = a.kind;
    }
}

TEST_F(UserTest, ControlsPaintInTheColoursTheirDialogAnswers) {
    paperBrush = CreateSolidBrush(Paper);
    seen.clear();
    asked.clear();
    PlatformScriptCall(recordControls, nullptr);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);   // the dialog is gone before the key comes up
    EXPECT_EQ(DialogBox(host, "Settings", 0, colouringProc), IDCANCEL);
    DeleteObject(paperBrush);

    struct Case {
        const char* control;
        WORD id;
        UINT kind;
        bool showsInk;   // it has text in the parent's colour
    };
    const Case cases[] = {
        {"static text", 0xFFFF, CTLCOLOR_STATIC, true},        {"edit", NameEdit, CTLCOLOR_EDIT, true},
        {"drop-down list", ModeList, CTLCOLOR_LISTBOX, false}, {"scroll bar", Slider, CTLCOLOR_SCROLLBAR, false},
        {"push button", IDCANCEL, CTLCOLOR_BTN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const Seen& s = seen[c.id];
        EXPECT_EQ(s.kind, c.kind) << "the parent is asked with the control and its kind";
        EXPECT_GT(s.paper, 20) << "the answered brush is the background";
        EXPECT_EQ(s.ink > 0, c.showsInk) << "the text is in the colour the parent set";
    }
    const Seen& disabled = seen[AutoCheck];
    EXPECT_EQ(disabled.kind, UINT(CTLCOLOR_BTN));
    EXPECT_GT(disabled.paper, 20) << "a disabled control still takes the brush";
    EXPECT_EQ(disabled.ink, 0) << "but its text stays grey";
    EXPECT_GT(disabled.grey, 0);
}

// A parent window that counts the paints of each control by their WM_CTLCOLOR.
std::map<HWND, int> paintsOf;

LRESULT countingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLOR) paintsOf[LOWORD(lParam)]++;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(UserTest, EachControlKeepsTheFontItWasGiven) {
    WNDCLASS c = {};
    c.lpfnWndProc = countingProc;
    c.hInstance = host;
    c.lpszClassName = "FontParent";
    ASSERT_NE(RegisterClass(&c), 0);
    HWND parent = CreateWindow("FontParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, host, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    ASSERT_NE(font, 0);
    for (const char* cls : {"button", "static", "edit", "combobox", "scrollbar"}) {
        SCOPED_TRACE(cls);
        HWND given = CreateWindow(cls, "Text", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent, 1, host, nullptr);
        HWND other = CreateWindow(cls, "Text", WS_CHILD | WS_VISIBLE, 10, 40, 80, 20, parent, 2, host, nullptr);
        ASSERT_TRUE(given && other);
        UpdateWindow(parent);   // and its children
        EXPECT_EQ(SendMessage(given, WM_GETFONT, 0, 0), 0) << "the system font until one is given";
        int paints = paintsOf[given];
        EXPECT_GT(paints, 0) << "every paint asks the parent";

        SendMessage(given, WM_SETFONT, font, MAKELPARAM(FALSE, 0));
        UpdateWindow(parent);   // and its children
        EXPECT_EQ(SendMessage(given, WM_GETFONT, 0, 0), font);
        EXPECT_EQ(SendMessage(other, WM_GETFONT, 0, 0), 0) << "the font is the control's own";
        EXPECT_EQ(paintsOf[given], paints) << "not drawn again without the redraw flag";

        SendMessage(given, WM_SETFONT, font, MAKELPARAM(TRUE, 0));
        UpdateWindow(parent);   // and its children
        EXPECT_EQ(paintsOf[given], paints + 1) << "drawn again with it";
        DestroyWindow(given);
        DestroyWindow(other);
    }
    DestroyWindow(parent);
    UnregisterClass("FontParent", host);
}

}   // namespace
