/*
 * What the prescan tests share: the host with the driver's resources, a
 * stand-in for the setup dialog in its busy mode (a window whose Cancel
 * button only sets the cancel flag), message boxes read and answered by
 * the script, and the check that a run left nothing behind.
 */
#ifndef TESTS_DRIVER_PREVIEW_PREVIEW_FIXTURE_H
#define TESTS_DRIVER_PREVIEW_PREVIEW_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/dib_header.h"
#include "core/library_state.h"
#include "core/scan_params.h"
#include "driver_fixture.h"
#include "models/model_profile.h"
#include "page/page_record.h"
#include "page/progress_panel.h"
#include "platform_testing.h"
#include "test_window.h"

inline const char* busyDialogTitle() { return "\x90\xdd\x92\xe8"; }   // the setup dialog's caption

// Like the setup dialog in its busy mode: Cancel reaches the panel the
// prescan attached to the window.
inline LRESULT CALLBACK busyDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        if (ProgressPanel* panel = progressPanelOf(hwnd)) panel->cancelRequested = 1;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline HWND createBusyDialog() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS c = {};
        c.lpfnWndProc = busyDialogProc;
        c.hInstance = GetModuleHandle(NULL);
        c.lpszClassName = "KdBusySetup";
        c.cbWndExtra = ProgressPanelExtraBytes;   // room for the panel, as a dialog has
        registered = RegisterClass(&c) != 0;
    }
    HWND dialog = CreateWindow("KdBusySetup", busyDialogTitle(), WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 400, 300,
                               0, 0, GetModuleHandle(NULL), NULL);
    CreateWindow("button", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 300, 240, 80, 24, dialog, (HMENU)IDCANCEL,
                 GetModuleHandle(NULL), NULL);
    return dialog;
}

// Every message box the script answered, as the text of its statics.
inline std::vector<std::string>& seenBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

inline void recordActiveBox(void*) {
    HWND box = GetActiveWindow();
    std::string text;
    HANDLE all[128];
    DWORD count = PlatformListWindows(all, 128);
    for (DWORD i = 0; i < count && i < 128; i++) {
        if (GetParent(all[i]) != box || lstrcmpi(PlatformWindowClass(all[i]), "static") != 0) continue;
        char part[256] = "";
        GetWindowText(all[i], part, sizeof part);
        text += part;
        text += '\n';
    }
    seenBoxes().push_back(text);
}

// The next message box is read and closed with OK.
inline void answerNextBox() {
    PlatformScriptCall(recordActiveBox, nullptr);
    PlatformScriptClickItem(NULL, IDOK);
}

// The first line of a message string, as the box shows it.
inline std::string firstLineOf(UINT id) {
    char text[256] = "";
    LoadString(library.instance, id, text, sizeof text);
    std::string s = text;
    return s.substr(0, s.find('\n'));
}

inline bool optionUnitModel() { return hasOptionUnits(modelProfile); }

class PreviewTest : public DriverObjectsTest {
protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        seenBoxes().clear();
    }
    void TearDown() override {
        EXPECT_EQ(PlatformScriptPending(), 0u) << "every scripted box was shown";
        DriverObjectsTest::TearDown();
    }

    // A parameter block as the Preview button builds it, for a small page.
    static std::vector<BYTE> previewBlock(WORD dataType, WORD width, WORD height, BYTE sequence = LineSequential) {
        std::vector<BYTE> p(library.defaultParamsImage, library.defaultParamsImage + ScanParamsSize);
        putWord(p.data(), DataTypeOffset, dataType);
        putWord(p.data(), ResolutionXOffset, 50);
        putWord(p.data(), ResolutionYOffset, 50);
        putWord(p.data(), ZoomXOffset, 50);
        putWord(p.data(), ZoomYOffset, 50);
        putWord(p.data(), AreaLeftOffset, 0);
        putWord(p.data(), AreaTopOffset, 0);
        putWord(p.data(), AreaWidthOffset, width);
        putWord(p.data(), AreaHeightOffset, height);
        p[ColourSequenceOffset] = sequence;
        p[UseFeederOffset] = 0;
        p[UseTransparencyUnitOffset] = 0;
        p[PageCountOffset] = 1;
        return p;
    }
};

// The bytes of a picture and where its parts lie.
struct PictureBytes {
    std::vector<BYTE> bytes;
    size_t pixelStart = 0;
    DWORD rowBytes = 0;

    explicit PictureBytes(HGLOBAL picture) {
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(picture));
        if (p == nullptr) return;
        bytes.assign(p, p + GlobalSize(picture));
        GlobalUnlock(picture);
        pixelStart = BitmapInfoHeaderSize + dibColourTableBytes(bytes.data());
        DWORD bits = getWord(bytes.data(), BiBitCountOffset), width = getDword(bytes.data(), BiWidthOffset);
        rowBytes = (bits * width + 31) / 32 * 4;
    }
    DWORD field(unsigned offset) const { return getDword(bytes.data(), offset); }
    // Row r of the image (0 = top), rows being stored bottom-up.
    std::vector<BYTE> imageRow(DWORD r, DWORD length) const {
        const DWORD height = field(BiHeightOffset);
        auto start = bytes.begin() + static_cast<long>(pixelStart + (height - 1 - r) * rowBytes);
        return std::vector<BYTE>(start, start + length);
    }
};

#endif
