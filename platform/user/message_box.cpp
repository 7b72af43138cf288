/*
 * The message box: a modal dialog made up on the spot from the text, an
 * icon for the MB_ICON style, and the buttons of the MB_ type, the
 * MB_DEFBUTTON one being the default.  As on the old platform the text is
 * broken into lines at its line feeds and word-wrapped to a width that fits
 * the screen (five eighths of it); the box is centred on its owner (on the
 * screen without one), kept on the screen, and never larger than it: a text
 * too long for the screen's height ends with "..." on its last line.  The buttons are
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

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The bytes of the character at `at` (a two-byte character of code page 932 stays whole).
size_t characterLength(const std::string& text, size_t at) {
    return isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// One line broken into lines of at most `width` pixels: after the last space
// that fits, or, where a word alone is wider, after its last character that fits.
void wrapLine(const std::string& line, int width, std::vector<std::string>& out) {
    size_t start = 0;
    while (textWidth(line.substr(start)) > width) {
        size_t fit = start, space = std::string::npos;
        while (fit < line.size()) {
            const size_t next = fit + characterLength(line, fit);
            if (textWidth(line.substr(start, next - start)) > width) break;
            if (line[fit] == ' ') space = fit;
            fit = next;
        }
        if (fit < line.size() && line[fit] == ' ') space = fit;
        if (fit == start) fit = start + characterLength(line, start);   // narrower than one character
        const size_t end = space != std::string::npos && space > start ? space : fit;
        out.push_back(line.substr(start, end - start));
        start = end;
        while (start < line.size() && line[start] == ' ') ++start;
    }
    if (start == 0 || start < line.size()) out.push_back(line.substr(start));
}

std::vector<std::string> wrapText(const char* text, int width) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(text)) wrapLine(line, width, lines);
    return lines;
}

// Where the last character of the text starts (only a walk from the front
// tells a trail byte from a lead byte).
size_t lastCharacterAt(const std::string& text) {
    size_t at = 0, last = 0;
    for (; at < text.size(); at += characterLength(text, at)) last = at;
    return last;
}

// At most `count` lines; the last one shown says that more followed.
void keepLines(std::vector<std::string>& lines, size_t count, int width) {
    if (lines.size() <= count) return;
    lines.resize(std::max<size_t>(count, 1));
    std::string& last = lines.back();
    while (!last.empty() && textWidth(last + "...") > width) last.erase(lastCharacterAt(last));
    last += "...";
}

// Centred on the owner's window (on the screen without one), and kept on the screen.
void placeOverOwner(HWND box, HWND owner) {
    const int screenW = platform::screenWidth(), screenH = platform::screenHeight();
    RECT own{0, 0, static_cast<int16_t>(screenW), static_cast<int16_t>(screenH)};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &own);
    RECT r{};
    GetWindowRect(box, &r);
    const int width = std::min(r.right - r.left, screenW), height = std::min(r.bottom - r.top, screenH);
    const int x = std::clamp((own.left + own.right - width) / 2, 0, screenW - width);
    const int y = std::clamp((own.top + own.bottom - height) / 2, 0, screenH - height);
    MoveWindow(box, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
               static_cast<int16_t>(height), FALSE);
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
    std::vector<WORD> buttons = buttonsOf(type);
    const char* icon = iconText(type);

    // The text's room on the screen (pixels), lines as many as fit its height.
    constexpr int Margin = 16, IconRoom = 64, LineHeight = 16, ButtonRoom = 40, FrameHeight = 6 + 18;
    const int textRoom = std::max(64, platform::screenWidth() * 5 / 8 - (icon ? IconRoom : Margin) - Margin);
    std::vector<std::string> lines = wrapText(text, textRoom);
    const int linesRoom = (platform::screenHeight() - FrameHeight - 2 * Margin - ButtonRoom) / LineHeight;
    keepLines(lines, static_cast<size_t>(std::max(linesRoom, 1)), textRoom);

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
    t.style |= DS_ABSALIGN;
    HINSTANCE instance = owner ? GetWindowWord(owner, GWW_HINSTANCE) : 0;
    HWND dialog = createDialogFromTemplate(&t, instance, owner, messageBoxProc, 0);
    if (!dialog) return 0;
    placeOverOwner(dialog, owner);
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
