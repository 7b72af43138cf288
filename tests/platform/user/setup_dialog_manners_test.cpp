// The window system under the driver's own setup dialog, on all four
// models, used as a person uses it: sliders clicked, a preview taken and
// confirmed with Enter, keys during an area drag, the output size while the
// area is dragged, the cursors and beeps the screen shows and sounds,
// mnemonics, the lists' highlight, and both generations' layout.
#include <algorithm>
#include <set>

#include "screen_feedback.h"
#include "setup/setup_fixture.h"

namespace {

using platform::display::audibleBellCount;
using platform::display::currentCursorShape;

constexpr size_t AreaWidthAt = 0x11;   // areaWidth in the parameter block

struct DragWatch {
    std::vector<COLORREF> widthDuring, heightDuring;
};

class SetupManners : public SetupFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { start(GetParam()); }
    // The block OK confirms when nothing was changed.
    std::vector<BYTE> confirmedUnchanged() {
        ok();
        EXPECT_EQ(openDefaults(), 0);
        return current();
    }
    void dragCornerWithEscape(DragWatch* watch);
    // The preview control's last pixel, where the whole-page selection's bottom-right handle is.
    int16_t previewRight() const { return model_ == "KD-5220" ? 213 : 211; }
    int16_t previewBottom() const { return model_ == "KD-5220" ? 289 : 291; }
};

INSTANTIATE_TEST_SUITE_P(Models, SetupManners, ::testing::ValuesIn(allModels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

std::vector<COLORREF> pixelsOf(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    HDC dc = GetDC(0);
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, int16_t(x), int16_t(y)));
    ReleaseDC(0, dc);
    return pixels;
}

bool showsHighlight(HWND control) {
    std::vector<COLORREF> pixels = pixelsOf(control);
    return std::count(pixels.begin(), pixels.end(), GetSysColor(COLOR_HIGHLIGHT)) > 0;
}

WORD shownSystemCursor() {
    WORD id = 0;
    PlatformDescribeCursor(GetCursor(), &id, nullptr);
    return id;
}

// A click in the middle of the resolution and zoom sliders lands on their
// thumbs (at 100 dpi and 100 %) and must change nothing OK saves.
TEST_P(SetupManners, ClickingTheSlidersThumbsChangesNothingThatIsSaved) {
    std::vector<BYTE> unchanged = confirmedUnchanged();
    for (int16_t slider : {ids_.resolutionX, ids_.resolutionY, ids_.zoomX, ids_.zoomY}) click(slider);
    ok();
    EXPECT_EQ(openDefaults(), 0);
    EXPECT_EQ(current(), unchanged);
}

// After a preview the focus is where the person left it, on Preview: Enter
// takes another preview instead of cancelling, and the dialog is confirmed after it.
TEST_P(SetupManners, AfterAPreviewEnterDoesNotCancelTheDialog) {
    const Ids ids = ids_;
    static int focusAfter = 0;
    static HGLOBAL first = 0;
    click(ids.previewButton);
    whenIdle([this, ids] {
        focusAfter = GetDlgCtrlID(GetFocus());
        first = GetWindowWord(setupItem(ids.preview), 0);
        PlatformScriptKey(VK_RETURN, FALSE);
        call([] {});
        whenIdle([this] { ok(); });
    });
    EXPECT_EQ(openDefaults(), 0);
    EXPECT_EQ(focusAfter, ids.previewButton);
    EXPECT_NE(first, 0);
}

// The bottom-right handle of the whole-page selection dragged up and left;
// Escape is pressed during the drag.
void SetupManners::dragCornerWithEscape(DragWatch* watch) {
    const Ids ids = ids_;
    int16_t right = previewRight(), bottom = previewBottom();
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.preview, right, bottom);
    PlatformScriptMouse(PLATFORM_MOUSE_DOWN, SetupTitle, ids.preview, right, bottom);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.preview, 150, 220);
    PlatformScriptKeyDown(VK_ESCAPE, FALSE);
    PlatformScriptKeyUp(VK_ESCAPE, FALSE);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.preview, 120, 200);
    call([ids, watch] {
        // still inside the drag: what the output-size edits show now
        watch->widthDuring = pixelsOf(setupItem(ids.outputWidth));
        watch->heightDuring = pixelsOf(setupItem(ids.outputHeight));
    });
    PlatformScriptMouse(PLATFORM_MOUSE_UP, SetupTitle, ids.preview, 120, 200);
}

TEST_P(SetupManners, EscapeDuringAnAreaDragLeavesTheDialogOpen) {
    static DragWatch watch;
    dragCornerWithEscape(&watch);
    ok();
    EXPECT_EQ(openDefaults(), 0);
    std::vector<BYTE> block = current();
    EXPECT_LT(wordAt(block, AreaWidthAt), wordAt(defaults(), AreaWidthAt)) << "the dragged width is kept";
}

TEST_P(SetupManners, TheOutputSizeFollowsTheDragBeforeTheButtonIsReleased) {
    const Ids ids = ids_;
    static DragWatch watch;
    static std::vector<COLORREF> widthAfter, heightAfter, widthBefore;
    call([ids] { widthBefore = pixelsOf(setupItem(ids.outputWidth)); });
    dragCornerWithEscape(&watch);
    call([ids] {
        HANDLE windows[256];
        DWORD count = PlatformListWindows(windows, 256);
        for (DWORD i = 0; i < count && i < 256; i++) UpdateWindow(windows[i]);
        widthAfter = pixelsOf(setupItem(ids.outputWidth));
        heightAfter = pixelsOf(setupItem(ids.outputHeight));
    });
    cancel();
    openDefaults();
    EXPECT_NE(widthAfter, widthBefore) << "the drag changed the width shown";
    EXPECT_EQ(watch.widthDuring, widthAfter);
    EXPECT_EQ(watch.heightDuring, heightAfter);
}

// The preview control's own cursors by zone, and the wait cursor over the
// disabled dialog while a preview is taken.
TEST_P(SetupManners, TheCursorShowsTheZoneAndTheWaitDuringAPreview) {
    const Ids ids = ids_;
    static std::string insideName;
    static int insideHotX = -1, insideHotY = -1;
    static WORD atCorner = 0, duringPreview = 0, afterPreview = 0;
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.preview, 100, 100);
    call([] {
        LPCSTR name = nullptr;
        PlatformDescribeCursor(GetCursor(), nullptr, &name);
        insideName = name ? name : "";
        insideHotX = currentCursorShape().hotX;
        insideHotY = currentCursorShape().hotY;
    });
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.preview, previewRight(), previewBottom());
    call([] { atCorner = shownSystemCursor(); });
    press(ids.previewButton);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids.colourType, 10, 5);
    call([] { duringPreview = shownSystemCursor(); });
    whenIdle([this] {
        afterPreview = shownSystemCursor();
        cancel();
    });
    openDefaults();
    EXPECT_EQ(insideName, "HandCursor");
    EXPECT_EQ(insideHotX, 15);
    EXPECT_EQ(insideHotY, 17);
    EXPECT_EQ(atCorner, 32642) << "IDC_SIZENWSE";
    EXPECT_EQ(duringPreview, 32514) << "IDC_WAIT";
    EXPECT_EQ(afterPreview, 32512) << "IDC_ARROW";
}

TEST_P(SetupManners, ARejectedKeystrokeRingsTheBell) {
    static unsigned before = 0, after = 0;
    call([] { before = audibleBellCount(); });
    type(ids_.zoomXEdit, "300");   // 3, 30 and 300 are all outside 50..200
    call([] { after = audibleBellCount(); });
    cancel();
    openDefaults();
    EXPECT_EQ(after - before, 3u);
}

TEST_P(SetupManners, AltAndTheMarkedLetterReachTheControl) {
    const Ids ids = ids_;
    static int focusAfterAltC = 0;
    static std::string pageCountAfter;
    type(ids.pageCount, "2");
    PlatformScriptAltKey('C');
    call([ids] {
        focusAfterAltC = GetDlgCtrlID(GetFocus());
        pageCountAfter = setupText(ids.pageCount);
    });
    PlatformScriptAltKey('P');   // Preview
    whenIdle([this, ids] {
        EXPECT_NE(GetWindowWord(setupItem(ids.preview), 0), 0) << "Alt+P took a preview";
        cancel();
    });
    openDefaults();
    EXPECT_EQ(focusAfterAltC, ids.colourType);
    EXPECT_EQ(pageCountAfter, "2") << "the letter was not typed into the focused edit";
}

// Tab round the whole dialog: wherever the focus is, at most one list shows
// its selection highlighted, and the focused list does.
TEST_P(SetupManners, AtMostOneListLooksFocusedWhileTheFocusGoesRound) {
    static std::vector<std::string> failures;
    failures.clear();
    for (int i = 0; i < 40; ++i) {
        PlatformScriptKey(VK_TAB, FALSE);
        call([] {
            HWND dialog = PlatformFindItem(SetupTitle, 0);
            UpdateWindow(dialog);
            int highlighted = 0;
            for (int16_t id = 150; id <= 155; ++id)
                if (HWND list = GetDlgItem(dialog, id)) highlighted += showsHighlight(list);
            HWND focus = GetFocus();
            bool onList = lstrcmpi(PlatformWindowClass(focus), "combobox") == 0;
            if (highlighted != (onList ? 1 : 0))
                failures.push_back("focus on " + std::to_string(GetDlgCtrlID(focus)) + ": " +
                                   std::to_string(highlighted) + " lists highlighted");
        });
    }
    cancel();
    openDefaults();
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Every label's text fits its control once its "&" is taken out, no control
// lies over the preview, and the preview's bottom row (where the selection's
// bottom handles are) is the preview's own at every x.
TEST_P(SetupManners, TheLayoutKeepsTextsWholeAndThePreviewClear) {
    const Ids ids = ids_;
    static std::vector<std::string> failures;
    failures.clear();
    call([ids] {
        HWND dialog = PlatformFindItem(SetupTitle, 0);
        HWND preview = GetDlgItem(dialog, ids.preview);
        RECT p;
        GetWindowRect(preview, &p);
        HANDLE windows[256];
        DWORD count = std::min<DWORD>(PlatformListWindows(windows, 256), 256);
        for (DWORD i = 0; i < count; ++i) {
            HWND w = windows[i];
            if (GetParent(w) != dialog || w == preview) continue;
            std::string cls = PlatformWindowClass(w);
            RECT r;
            GetWindowRect(w, &r);
            char text[128] = "";
            GetWindowText(w, text, sizeof text);
            std::string shown;
            for (const char* c = text; *c; ++c)
                if (*c != '&' || c[1] == '&') shown += *c == '&' ? *++c : *c;
            if (lstrcmpi(cls.c_str(), "static") == 0 && static_cast<int>(shown.size()) * 8 > r.right - r.left)
                failures.push_back("text cut: control " + std::to_string(GetDlgCtrlID(w)));
            bool ruler = lstrcmpi(cls.c_str(), "hruler") == 0 || lstrcmpi(cls.c_str(), "vruler") == 0;
            bool overlaps = r.left < p.right && p.left < r.right && r.top < p.bottom && p.top < r.bottom;
            if (!ruler && overlaps) failures.push_back("over the preview: control " + std::to_string(GetDlgCtrlID(w)));
        }
        for (int x = p.left; x < p.right; ++x)
            if (WindowFromPoint(POINT{static_cast<int16_t>(x), static_cast<int16_t>(p.bottom - 1)}) != preview) {
                failures.push_back("bottom row hidden at x " + std::to_string(x - p.left));
                break;
            }
    });
    cancel();
    openDefaults();
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}   // namespace
