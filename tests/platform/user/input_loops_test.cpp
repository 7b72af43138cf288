// Long loops that pump messages themselves: a modeless dialog's Cancel, a
// drag with the mouse captured, a message box.
#include <string>
#include <vector>

#include "dialog_templates.h"
#include "user_fixture.h"

namespace {

// Tests code that pumps messages in its own loop while scripted input arrives: a polling loop
// beside a modeless dialog, a nested drag loop under mouse capture, and the loop inside
// MessageBox. Input is queued before the loop that will consume it starts. The window procedures
// report through the file's globals, and callbacks inside a message box copy its texts and size
// into static variables, because the box is gone when MessageBox returns. The last test covers a
// wait that no input can end.
bool cancelRequested = false;

// Being modeless, the dialog is ended with DestroyWindow, not EndDialog. The flag is what stops
// the caller's loop, since no return value reaches it.
BOOL progressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        cancelRequested = true;
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

std::vector<std::string> dragTrace;

LRESULT dragProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_LBUTTONDOWN) return DefWindowProc(hwnd, message, wParam, lParam);
    // Without capture, moves and the release outside the window would not come to it, and the loop
    // below would miss the button-up that ends it.
    SetCapture(hwnd);
    MSG msg;
    for (;;) {
        WaitMessage();
        // Only mouse messages are taken. If something else woke the wait, nothing is removed and
        // the loop waits again.
        if (!PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) continue;
        char text[48];
        // The casts restore the sign: a y of -5 travels as 0xFFFB and would otherwise print as
        // 65531.
        snprintf(text, sizeof text, "%x %d,%d", msg.message, (int16_t)LOWORD(msg.lParam), (int16_t)HIWORD(msg.lParam));
        dragTrace.push_back(text);
        if (msg.message == WM_LBUTTONUP) break;
    }
    ReleaseCapture();
    return 0;
}

}   // namespace

TEST_F(UserTest, ModelessCancelStopsALoopThatPumpsOneMessageAtATime) {
    cancelRequested = false;
    HWND dialog = CreateDialog(host, "Progress", 0, progressProc);
    ASSERT_NE(dialog, 0);
    PlatformScriptClickItem("Run", ModelessCancel);
    int steps = 0;
    // PeekMessage does not block, so the limit of 1000 turns a lost Cancel into a failed check,
    // not an endless loop.
    for (; steps < 1000 && !cancelRequested; ++steps) {
        MSG msg;
        // A message that IsDialogMessage has handled must not be dispatched again. IsWindow comes
        // first because the handle goes stale once Cancel has destroyed the dialog, and later
        // messages then take the ordinary path.
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && !(IsWindow(dialog) && IsDialogMessage(dialog, &msg))) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        SetDlgItemInt(dialog, 110, static_cast<UINT>(steps), FALSE);   // keeps calling into a dialog that may be gone
    }
    EXPECT_TRUE(cancelRequested);
    EXPECT_LT(steps, 1000);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(UserTest, DragWithCaptureIsReadInANestedLoopAndEndsOutsideTheWindow) {
    WNDCLASS c{};
    c.lpfnWndProc = dragProc;
    c.hInstance = host;
    c.lpszClassName = "Dragger";
    ASSERT_NE(RegisterClass(&c), 0);
    HWND w = CreateWindow("Dragger", "Drag", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, 0, 0, host, nullptr);
    dragTrace.clear();
    // This move comes before the button press, so the outer loop dispatches it to DefWindowProc
    // and it stays out of dragTrace.
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Drag", 0, 10, 10);
    PlatformScriptMouse(PLATFORM_MOUSE_DOWN, "Drag", 0, 10, 10);
    // posted once the drag runs: it stays queued, the nested loop takes mouse messages only
    PlatformScriptCall([](void* w) { PostMessage(*static_cast<HWND*>(w), WM_USER, 0, 0); }, &w);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Drag", 0, 45, -5);
    // The window is 50 pixels square, so 80,-20 lies outside it and is seen only through the
    // capture.
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, "Drag", 0, 80, -20);
    PlatformScriptMouse(PLATFORM_MOUSE_UP, "Drag", 0, 80, -20);
    MSG msg;
    while (PlatformScriptPending() && GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    // 200 and 202 are hexadecimal for WM_MOUSEMOVE and WM_LBUTTONUP. The press is missing because
    // dragProc got it as its own message before the nested loop began.
    EXPECT_EQ(dragTrace, (std::vector<std::string>{"200 45,-5", "200 80,-20", "202 80,-20"}));
    EXPECT_EQ(GetCapture(), 0);
    // The outer loop ends as soon as the script is used up, so the posted message is still there
    // to be fetched.
    EXPECT_TRUE(PeekMessage(&msg, w, WM_USER, WM_USER, PM_REMOVE));
    DestroyWindow(w);
    UnregisterClass("Dragger", host);
}

TEST_F(UserTest, MessageBoxTakesTheOwnersTitleAndAnswersWithTheButtonPressed) {
    HWND owner = CreateWindow("static", "Scanner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, host, nullptr);
    static std::string caption, line2;
    PlatformScriptCall(
        [](void*) {
            HWND box = GetActiveWindow();
            char text[32];
            GetWindowText(box, text, sizeof text);
            caption = text;
            // Each text line is an item of its own, numbered from 100, so 101 is the second line.
            GetDlgItemText(box, 101, text, sizeof text);
            line2 = text;
        },
        nullptr);
    // Owner and box share this caption here, but the owner has no child items, so the button can
    // only be the box's.
    PlatformScriptClickItem("Scanner", IDCANCEL);
    EXPECT_EQ(MessageBox(owner, "first\nsecond", nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(caption, "Scanner");
    EXPECT_EQ(line2, "second");
    PlatformScriptKeyDown(VK_RETURN, FALSE);   // the dialog is gone before the key comes up
    EXPECT_EQ(MessageBox(owner, "done", "Title", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// The buttons are the platform's own words: Japanese (code page 932, the
// drivers' 了解 and 取消 among them) unless the host chose English.
TEST_F(UserTest, MessageBoxButtonsAreLabelledInTheChosenLanguage) {
    struct Case {
        int16_t language;
        UINT type;
        std::vector<std::pair<WORD, std::string>> buttons;
        std::string untitled;
    };
    const Case cases[] = {
        {PLATFORM_TEXTS_JAPANESE,
         MB_OKCANCEL,
         {{IDOK, "\x97\xB9\x89\xF0"}, {IDCANCEL, "\x8E\xE6\x8F\xC1"}},
         "\x83\x47\x83\x89\x81\x5B"},
        {PLATFORM_TEXTS_JAPANESE,
         MB_ABORTRETRYIGNORE,
         {{IDABORT, "\x92\x86\x8E\x7E"}, {IDRETRY, "\x8D\xC4\x8E\x8E\x8D\x73"}, {IDIGNORE, "\x96\xB3\x8E\x8B"}},
         "\x83\x47\x83\x89\x81\x5B"},
        {PLATFORM_TEXTS_JAPANESE,
         MB_YESNOCANCEL,
         {{IDYES, "\x82\xCD\x82\xA2"}, {IDNO, "\x82\xA2\x82\xA2\x82\xA6"}, {IDCANCEL, "\x8E\xE6\x8F\xC1"}},
         "\x83\x47\x83\x89\x81\x5B"},
        {PLATFORM_TEXTS_ENGLISH, MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, "Error"},
        {PLATFORM_TEXTS_ENGLISH,
         MB_ABORTRETRYIGNORE,
         {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}},
         "Error"},
        {PLATFORM_TEXTS_ENGLISH, MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, "Error"},
    };
    // The callback captures nothing and reaches the running case through this pointer, which has
    // to be set before MessageBox starts.
    static const Case* current = nullptr;
    static std::vector<std::string> shown;
    static std::string caption;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << ", type " << c.type);
        PlatformSetTextLanguage(c.language);
        current = &c;
        shown.clear();
        PlatformScriptCall(
            [](void*) {
                HWND box = GetActiveWindow();
                char text[32];
                GetWindowText(box, text, sizeof text);
                caption = text;
                for (const auto& button : current->buttons) {
                    GetDlgItemText(box, static_cast<int16_t>(button.first), text, sizeof text);
                    shown.push_back(text);
                }
                // Posted, not sent, so the callback finishes before the box acts on the command
                // and closes. The command carries the first button's id, which MessageBox must
                // then return.
                PostMessage(box, WM_COMMAND, current->buttons.front().first, 0);
            },
            nullptr);
        // With neither an owner nor a title to take a caption from, the box falls back to the
        // untitled text of the chosen language.
        EXPECT_EQ(MessageBox(0, "text", nullptr, c.type), c.buttons.front().first);
        std::vector<std::string> expected;
        for (const auto& button : c.buttons) expected.push_back(button.second);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(caption, c.untitled);
    }
    // Leaves the language on Japanese for whatever runs next.
    PlatformSetTextLanguage(PLATFORM_TEXTS_JAPANESE);
}

// A long text is word-wrapped to a width that fits the 800 x 600 screen, no
// word or character lost and a two-byte character never split; the box is
// centred on its owner and never leaves or outgrows the screen.
TEST_F(UserTest, MessageBoxWrapsItsTextToTheScreenAndSitsCentredOnItsOwnerWithinIt) {
    std::string sentence, word(150, 'w'), japanese, manyLines, manyJapaneseLines;
    // The separator goes before each word but the first, so the lines joined with spaces can equal
    // the text exactly.
    for (int i = 0; i < 40; ++i) sentence += (i ? " " : "") + std::string("word") + std::to_string(i);
    for (int i = 0; i < 80; ++i) japanese += "\x93\xFA";   // 日
    for (int i = 0; i < 60; ++i) manyLines += "line " + std::to_string(i) + "\n";
    // 31 two-byte characters take 62 cells of 8 pixels, 496 of the 500 allowed, so this makes 60
    // full lines.
    for (int i = 0; i < 60 * 31; ++i) manyJapaneseLines += "\x93\xFA";   // lines as wide as the box
    struct Case {
        const char* name;
        std::string text;
        RECT owner;
        const char* joint;   // what a line break stands for in the text
        bool cut;            // too long for the screen's height
    };
    const Case cases[] = {
        {"words", sentence, {100, 100, 300, 200}, " ", false},
        {"one long word", word, {500, 400, 800, 600}, "", false},
        {"two-byte characters", japanese, {0, 0, 200, 100}, "", false},
        {"more lines than the screen holds", manyLines, {300, 200, 500, 400}, "\n", true},
        {"more two-byte lines than the screen holds", manyJapaneseLines, {300, 200, 500, 400}, "", true},
    };
    static RECT box;
    static std::vector<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = CreateWindow("static", "Owner", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                                  static_cast<int16_t>(c.owner.right - c.owner.left),
                                  static_cast<int16_t>(c.owner.bottom - c.owner.top), 0, 0, host, nullptr);
        lines.clear();
        PlatformScriptCall(
            [](void*) {
                HWND shown = GetActiveWindow();
                GetWindowRect(shown, &box);
                char text[512];
                // Walks the line items from 100 up and stops at the first id that does not exist,
                // so the ids must have no gaps.
                for (int16_t id = 100; GetDlgItem(shown, id); ++id) {
                    GetDlgItemText(shown, id, text, sizeof text);
                    lines.push_back(text);
                }
                PostMessage(shown, WM_COMMAND, IDOK, 0);
            },
            nullptr);
        EXPECT_EQ(MessageBox(owner, c.text.c_str(), "Long", MB_OK | MB_ICONEXCLAMATION), IDOK);
        DestroyWindow(owner);
        ASSERT_FALSE(lines.empty());
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, 800);
        EXPECT_LE(box.bottom, 600);
        EXPECT_LE(box.right - box.left, 800 * 5 / 8 + 8) << "wider than the wrapping allows";
        std::string joined;
        for (const std::string& line : lines) {
            // 800 * 5 / 8 is 500, so a line holds at most 62 bytes of 8 pixels; a two-byte
            // character counts as two.
            EXPECT_LE(line.size() * 8, 800u * 5 / 8) << line;
            joined += (joined.empty() ? "" : c.joint) + line;
        }
        if (c.cut) {
            const std::string& last = lines.back();
            EXPECT_EQ(last.substr(last.size() - 3), "...");
            // Steps over whole characters from the start. A split one makes the walk overshoot:
            // with 5 bytes of two-byte text before the dots it goes 2, 4, 6 and misses 5.
            size_t whole = 0;   // the characters before the dots, none split
            while (whole < last.size() - 3) whole += IsDBCSLeadByte(static_cast<BYTE>(last[whole])) ? 2 : 1;
            EXPECT_EQ(whole, last.size() - 3) << "a two-byte character split before the dots";
            EXPECT_LT(lines.size(), 60u);
            // Part of the text is gone, so it cannot be joined back and compared.
            continue;
        }
        EXPECT_GT(lines.size(), 1u);
        EXPECT_EQ(joined, c.text);
        // Centred on the owner where the screen leaves room for it.
        const int ownerX = (c.owner.left + c.owner.right) / 2, boxX = (box.left + box.right) / 2;
        // Centring is checked only if half the box fits on both sides of the owner's centre. For
        // the owner at 500 to 800 the centre is 650, so a box wider than 300 is held to the screen
        // bounds alone.
        const bool roomAcross = ownerX - (box.right - box.left) / 2 >= 0 && ownerX + (box.right - box.left) / 2 <= 800;
        if (roomAcross) {
            // Halving whole numbers can put the two centres a pixel apart.
            EXPECT_NEAR(boxX, ownerX, 1);
        }
    }
}

// Nothing is scripted, so GetMessage could never return. The block runs in a child process, which
// must die with this text on its error output, and the test program itself goes on.
TEST(UserDeathTest, AWaitForInputThatCannotComeFailsLoudly) {
    EXPECT_DEATH(
        {
            testHost();
            MSG msg;
            GetMessage(&msg, 0, 0, 0);
        },
        "waits for input that neither the script nor a host input source will provide");
}
