/*
 * The message box: a modal dialog made up on the spot from the text (one
 * line per line feed), an icon for the MB_ICON style, and the buttons of
 * the MB_ type, the MB_DEFBUTTON one being the default.  The buttons are
 * labelled in Japanese, with the words the drivers' own dialogs use (了解,
 * 取消), or in English when the host asks for it.  Without a caption it
 * takes the owner's title.  Escape answers Cancel where there is a
 * Cancel button, OK where OK is the only one, and nothing otherwise.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "../display/screen_feedback.h"
#include "../internal/window_surface.h"
#include "platform/testing/user.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

DWORD beeps = 0;
UINT lastBeep = 0;
int16_t textLanguage = PLATFORM_TEXTS_JAPANESE;

constexpr WORD IconId = 20;
constexpr WORD FirstLineId = 100;

std::vector<WORD> buttonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Code page 932, as every text the window system shows.
const char* japaneseButtonText(WORD id) {
    switch (id) {
    case IDOK: return "\x97\xB9\x89\xF0";              // 了解
    case IDCANCEL: return "\x8E\xE6\x8F\xC1";          // 取消
    case IDABORT: return "\x92\x86\x8E\x7E";           // 中止
    case IDRETRY: return "\x8D\xC4\x8E\x8E\x8D\x73";   // 再試行
    case IDIGNORE: return "\x96\xB3\x8E\x8B";          // 無視
    case IDYES: return "\x82\xCD\x82\xA2";             // はい
    default: return "\x82\xA2\x82\xA2\x82\xA6";        // いいえ
    }
}

const char* englishButtonText(WORD id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    default: return "No";
    }
}

const char* buttonText(WORD id) {
    return textLanguage == PLATFORM_TEXTS_ENGLISH ? englishButtonText(id) : japaneseButtonText(id);
}

const char* untitledCaption() {
    return textLanguage == PLATFORM_TEXTS_ENGLISH ? "Error" : "\x83\x47\x83\x89\x81\x5B";
}   // エラー

const char* iconText(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND: return "X";
    case MB_ICONQUESTION: return "?";
    case MB_ICONEXCLAMATION: return "!";
    case MB_ICONASTERISK: return "i";
    default: return nullptr;
    }
}

std::vector<std::string> splitLines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else if (*p != '\r')
            lines.back() += *p;
    }
    return lines;
}

struct MessageBoxInfo {
    std::vector<WORD> buttons;
};

BOOL messageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    WORD id = wParam;
    HWND button = GetDlgItem(dialog, static_cast<int16_t>(id));
    if (id == IDCANCEL && !button) {
        // Escape: OK stands in for Cancel when it is the only button
        if (GetDlgItem(dialog, IDOK) && !GetDlgItem(dialog, IDNO) && !GetDlgItem(dialog, IDRETRY))
            EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (button) EndDialog(dialog, static_cast<int16_t>(id));
    return TRUE;
}

}   // namespace
}   // namespace user

// Every beep the program asks for is one the user hears: the old platform
// had no silent type.
unsigned display::audibleBellCount() { return static_cast<unsigned>(user::beeps); }

}   // namespace platform

using namespace platform::user;

extern "C" {

int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !findWindow(owner)) owner = 0;
    std::string title = caption ? caption : owner ? windowText(owner) : untitledCaption();
    std::vector<std::string> lines = splitLines(text);
    std::vector<WORD> buttons = buttonsOf(type);
    const char* icon = iconText(type);

    // dialog units: 4 across a character, 8 down a line
    int textLeft = icon ? 32 : 8;
    int widest = 0;
    for (const std::string& line : lines) widest = std::max<int>(widest, static_cast<int>(line.size()) * 4);
    int buttonWidth = 40, buttonGap = 6, buttonHeight = 14;
    int buttonsWidth =
        static_cast<int>(buttons.size()) * buttonWidth + (static_cast<int>(buttons.size()) - 1) * buttonGap;
    int width = std::max(textLeft + widest + 8, buttonsWidth + 16);
    int textHeight = std::max<int>(static_cast<int>(lines.size()) * 8, icon ? 16 : 8);
    int height = 8 + textHeight + 8 + buttonHeight + 6;

    std::vector<DialogItemTemplate> items;
    if (icon)
        items.push_back(DialogItemTemplate{"static", icon, WS_CHILD | WS_VISIBLE | SS_ICON, 8, 8, 16, 16, IconId});
    for (size_t i = 0; i < lines.size(); ++i)
        items.push_back(DialogItemTemplate{"static", lines[i].c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                           static_cast<int16_t>(textLeft), static_cast<int16_t>(8 + 8 * i),
                                           static_cast<int16_t>(std::max(widest, 4)), 8,
                                           static_cast<WORD>(FirstLineId + i)});
    size_t defaultIndex = std::min<size_t>((type & 0x0F00) >> 8, buttons.size() - 1);
    int x = (width - buttonsWidth) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) style |= WS_GROUP;
        items.push_back(DialogItemTemplate{"button", buttonText(buttons[i]), style, static_cast<int16_t>(x),
                                           static_cast<int16_t>(height - buttonHeight - 6),
                                           static_cast<int16_t>(buttonWidth), static_cast<int16_t>(buttonHeight),
                                           buttons[i]});
        x += buttonWidth + buttonGap;
    }
    DialogTemplate t{"#MessageBox",
                     WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                     40,
                     40,
                     static_cast<int16_t>(width),
                     static_cast<int16_t>(height),
                     title.c_str(),
                     static_cast<WORD>(items.size()),
                     items.data()};
    // centred on the screen
    int pixelWidth = dialogUnitsToPixelsX(width), pixelHeight = dialogUnitsToPixelsY(height);
    t.x = static_cast<int16_t>(pixelsToDialogUnitsX(std::max(0, (platform::screenWidth() - pixelWidth) / 2)));
    t.y = static_cast<int16_t>(pixelsToDialogUnitsY(std::max(0, (platform::screenHeight() - pixelHeight) / 2)));
    t.style |= DS_ABSALIGN;
    HINSTANCE instance = owner ? GetWindowWord(owner, GWW_HINSTANCE) : 0;
    HWND dialog = createDialogFromTemplate(&t, instance, owner, messageBoxProc, 0);
    if (!dialog) return 0;
    SetFocus(GetDlgItem(dialog, static_cast<int16_t>(buttons[defaultIndex])));
    return runModalDialog(dialog, owner);
}

void PlatformSetTextLanguage(int16_t language) {
    textLanguage = language == PLATFORM_TEXTS_ENGLISH ? PLATFORM_TEXTS_ENGLISH : PLATFORM_TEXTS_JAPANESE;
}

void MessageBeep(UINT type) {
    ++beeps;
    lastBeep = type;
}

DWORD PlatformBeepCount(void) { return beeps; }
UINT PlatformLastBeep(void) { return lastBeep; }

}   // extern "C"
