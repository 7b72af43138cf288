// The tests' own dialog templates and cursor, in dialog units
// (2 pixels across and 2.25 down with the system font's 8 x 18 base units).
#ifndef TESTS_PLATFORM_USER_DIALOG_TEMPLATES_H
#define TESTS_PLATFORM_USER_DIALOG_TEMPLATES_H

#include "all_controls_template.h"
#include "platform.h"

// Describes six dialogs and a cursor in static tables and gathers them into one resource table for
// the window system. Each dialog entry points at an item array and repeats its length by hand, and
// each item gives class, text, style, position, size and id. Tests open a dialog by its resource
// name, while scripts find the running one by its caption and reach controls through these ids.
// Item order carries meaning, since tab order and groups follow it. ModelessCancel has the value
// of IDCANCEL, so a procedure that tests for IDCANCEL also answers that button.
enum TestIds : WORD {
    NameEdit = 101,
    SizeEdit = 102,
    ModeList = 103,
    Slider = 104,
    AutoCheck = 105,
    RadioA = 106,
    RadioB = 107,
    ModelessCancel = 2,
};

// NameEdit is the first tab stop and so gets the initial focus; Tab then goes to SizeEdit and
// ModeList, an order the key scripts count on. WS_GROUP on RadioA opens the radio group and
// WS_GROUP on OK closes it, which keeps the arrow keys between A and B. The combobox height of 50
// includes its dropped list.
static const DialogItemTemplate settingsItems[] = {
    {"static", "Name:", WS_CHILD | WS_VISIBLE | SS_RIGHT, 4, 4, 30, 8, 0xFFFF},
    {"edit", "abc", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, 40, 4, 80, 10, NameEdit},
    {"edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 40, 18, 80, 10, SizeEdit},
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 40, 32, 80, 50, ModeList},
    {"scrollbar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 4, 50, 100, 6, Slider},
    {"button", "Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 60, 50, 10, AutoCheck},
    {"button", "A", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 60, 60, 30, 10, RadioA},
    {"button", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 92, 60, 30, 10, RadioB},
    {"button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 130, 4, 40, 14, IDOK},
    {"button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 130, 22, 40, 14, IDCANCEL},
};

// Item 110 is the static that the pumping loop overwrites with its step number.
static const DialogItemTemplate progressItems[] = {
    {"static", "0", WS_CHILD | WS_VISIBLE | SS_RIGHT, 4, 4, 20, 8, 110},
    {"button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 20, 40, 14, ModelessCancel},
};

// The class is not registered, so creating this item fails and the whole dialog with it.
static const DialogItemTemplate brokenItems[] = {
    {"NoSuchClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, 1},
};

enum ListIds : WORD { FirstList = 120, SecondList, ThirdList };

// The lists start 16 units apart but are 50 high with their lists dropped, so the first one's area
// (4 to 54) reaches over the two boxes below it.
static const DialogItemTemplate listsItems[] = {
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 4, 4, 80, 50, FirstList},
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 4, 20, 80, 50, SecondList},
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 4, 36, 80, 50, ThirdList},
    {"button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 4, 40, 14, IDOK},
};

// Texts with mnemonics: each prefixed static beside a SS_NOPREFIX one that
// shows what the first should show.
enum MnemonicIds : WORD {
    NameLabel = 130,
    NameField,
    PlainName,
    AmpersandLabel,
    PlainAmpersand,
    MiddleLabel,
    PlainMiddle,
    RawLabel,
    RawField,
    GoButton,
    CheckButton,
    FrameBox,
    FrameRadio,
    LastField,
};

// A static's mnemonic moves the focus to the control after it, so NameField must directly follow
// NameLabel. RawLabel stands before RawField in the same way, but SS_NOPREFIX makes its ampersand
// plain text. Both statics of a compared pair have the same size and y.
static const DialogItemTemplate mnemonicItems[] = {
    {"static", "&Name:", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 40, 8, NameLabel},
    {"edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 48, 4, 40, 10, NameField},
    {"static", "Name:", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 100, 4, 40, 8, PlainName},
    {"static", "A&&B", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 16, 40, 8, AmpersandLabel},
    {"static", "A&B", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 100, 16, 40, 8, PlainAmpersand},
    {"static", "Na&me", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 28, 40, 8, MiddleLabel},
    {"static", "Name", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 100, 28, 40, 8, PlainMiddle},
    {"static", "&Raw", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 4, 40, 40, 8, RawLabel},
    {"edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 48, 40, 40, 10, RawField},
    {"button", "&Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 4, 52, 40, 14, GoButton},
    {"button", "&Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 48, 52, 50, 10, CheckButton},
    {"button", "&Frame", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 4, 68, 100, 24, FrameBox},
    {"button", "One", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 8, 78, 40, 10, FrameRadio},
    {"edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, 110, 78, 40, 10, LastField},
    {"button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 150, 4, 40, 14, IDOK},
    {"button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 150, 22, 40, 14, IDCANCEL},
};

// The number before each item array must equal its length, since the array's size is lost once it
// is a pointer. Progress needs WS_VISIBLE because CreateDialog, unlike DialogBox, does not show a
// dialog by itself.
static const DialogTemplate testDialogs[] = {
    {"Settings", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 180, 80, "Settings", 10, settingsItems},
    {"Progress", WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 20, 20, 90, 40, "Run", 2, progressItems},
    {"Broken", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, "Broken", 1, brokenItems},
    allcontrols::dialog,
    {"Lists", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 150, 100, "Lists", 4, listsItems},
    {"Mnemonics", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 200, 100, "Mnemonics", 16, mnemonicItems},
};

// One bit per pixel: 32 pixels make 4 bytes a row, times 32 rows.
static const BYTE cursorAnd[32 * 4] = {0};
static const BYTE cursorXor[32 * 4] = {0};
static const CursorResource testCursors[] = {{"HandCursor", 32, 32, 8, 0, cursorAnd, cursorXor}};

// The 6 and the 1 must follow the lengths of testDialogs and testCursors.
static const ResourceTable testResources = {0, nullptr, 6, testDialogs, 1, testCursors};

#endif
