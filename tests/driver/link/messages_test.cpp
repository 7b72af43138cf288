/*
 * The driver's message boxes: the text from the string table, one line of
 * the box per line of the text, the owner's title as caption, the focus
 * given back; and which result codes have a message at all.
 */
#include "link/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/library_state.h"
#include "driver_fixture.h"
#include "platform_testing.h"
#include "test_window.h"

namespace {

// Filled by the scripted call while the box is open, because the box and its texts are gone once
// reportResult returns.
struct SeenBox {
    std::string firstLine, secondLine, caption;
    bool ownerDisabled = false;
};

std::string textOf(HWND window) {
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

HWND ownerWindow(const char* title) {
    return createTestWindow("KdMessageOwner", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
}

std::string stringOf(UINT id) {
    char text[256] = "";
    LoadString(library.instance, id, text, sizeof text);
    return text;
}

class Messages : public DriverObjectsTest {};

}   // namespace

TEST_F(Messages, ABoxShowsBothLinesUnderTheOwnersTitleAndGivesTheFocusBack) {
    const char* title = "\x90\xdd\x92\xe8";   // the setup dialog's caption
    HWND owner = ownerWindow(title);
    HWND other = ownerWindow("Other");
    SetFocus(other);
    // Static because the callback captures nothing and so cannot reach the test's locals.
    static SeenBox seen;
    // Both script steps are queued before reportResult, which does not return until the box is
    // answered: first this call reads the open box, then the click on OK closes it.
    PlatformScriptCall(
        [](void*) {
            HWND box = GetActiveWindow();
            seen.caption = textOf(box);
            seen.ownerDisabled = !IsWindowEnabled(PlatformFindWindow("KdMessageOwner", "\x90\xdd\x92\xe8"));
            HWND lines[2] = {0, 0};
            int n = 0;
            HANDLE all[64];
            DWORD count = PlatformListWindows(all, 64);
            // The box's static children with more than two characters of text are taken in listing
            // order as its first and second line, and anything shorter is passed over. The array
            // holds 64 handles, so the loop stops there even if the count is higher.
            for (DWORD i = 0; i < count && i < 64; i++)
                if (GetParent(all[i]) == box && lstrcmpi(PlatformWindowClass(all[i]), "static") == 0 && n < 2 &&
                    textOf(all[i]).size() > 2)
                    lines[n++] = all[i];
            if (lines[0]) seen.firstLine = textOf(lines[0]);
            if (lines[1]) seen.secondLine = textOf(lines[1]);
        },
        nullptr);
    PlatformScriptClickItem(NULL, IDOK);
    reportResult(owner, 17);
    std::string text = stringOf(MessageScannerNotReady);
    size_t feed = text.find('\n');
    ASSERT_NE(feed, std::string::npos) << "string 201 has two lines";
    EXPECT_EQ(seen.caption, title);
    EXPECT_EQ(seen.firstLine, text.substr(0, feed));
    EXPECT_EQ(seen.secondLine, text.substr(feed + 1));
    EXPECT_TRUE(seen.ownerDisabled) << "the box is modal to its owner";
    // The focus was on the other window before the call, so finding it on the owner shows that the
    // call moved it.
    EXPECT_EQ(GetFocus(), owner) << "the focus goes back to the owner";
    EXPECT_EQ(PlatformScriptPending(), 0u);
    DestroyWindow(owner);
    DestroyWindow(other);
}

TEST_F(Messages, OnlyTheLinkMemoryAndUnitCodesHaveAMessage) {
    // Codes can share a string: 2 and 17 both give 201, 33 and 34 both give 202. A string of 0
    // means the code has no message.
    struct Case {
        ResultCode code;
        UINT string;
    } cases[] = {{0, 0},  {1, 0},    {2, 201},  {17, 201}, {33, 202}, {34, 202}, {65, 0},   {66, 0},
                 {69, 0}, {81, 203}, {97, 204}, {113, 0},  {129, 0},  {161, 0},  {162, 205}};
    for (const Case& c : cases) EXPECT_EQ(messageForResult(c.code), c.string) << c.code;
    EXPECT_EQ(stringOf(202).find('\n'), std::string::npos) << "202 is one line";
    for (UINT id : {201u, 203u, 204u, 205u}) {
        std::string text = stringOf(id);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << id;
    }
    HWND owner = ownerWindow("Owner");
    // Counted once the owner exists, so the owner is in both counts and a leftover box would make
    // them differ.
    DWORD before = PlatformLiveWindows();
    reportResult(owner, 129);   // a box here would wait for input that no script gives, and fail loudly
    EXPECT_EQ(PlatformLiveWindows(), before);
    DestroyWindow(owner);
}
