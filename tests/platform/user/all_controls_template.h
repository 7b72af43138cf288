// A dialog with every kind of standard control, its texts in Japanese as
// code page 932 bytes (the UTF-8 form stands beside each), in dialog units.
#ifndef TESTS_PLATFORM_USER_ALL_CONTROLS_TEMPLATE_H
#define TESTS_PLATFORM_USER_ALL_CONTROLS_TEMPLATE_H

#include "platform.h"

namespace allcontrols {

// These bytes are code page 932, where the second byte of a character can be a plain ASCII letter
// or sign, such as the X after \x83. Changing one such letter changes the character.
static const char Title[] = "\x83X\x83L\x83\x83\x83i\x82\xcc\x90\xdd\x92\xe8";         // スキャナの設定
static const char AreaLabel[] = "\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x94\xcd\x88\xcd:";   // 読み取り範囲:
static const char Centred[] = "\x92\x86\x89\x9b\x91\xb5\x82\xa6";                      // 中央揃え
// The literal is split because a hex escape takes in every hex digit after it: \x89 followed
// directly by E would be read as the single, too large value \x89E. The compiler joins the two
// pieces again. The same split is needed wherever a letter from A to F, in either case, or a digit
// follows an escape.
static const char RightLabel[] =
    "\x89"
    "E\x91\xb5\x82\xa6:";                                          // 右揃え:
static const char Feeder[] = "\x8e\xa9\x93\xae\x91\x97\x82\xe8";   // 自動送り
static const char Inch[] =
    "\x83"
    "C\x83\x93\x83`";                          // インチ
static const char Milli[] = "\x83~\x83\x8a";   // ミリ
static const char EditText[] =
    "A4 \x8c\xb4\x8d"
    "e";                                             // A4 原稿
static const char Duplex[] = "\x97\xbc\x96\xca";     // 両面
static const char Disabled[] = "\x96\xb3\x8c\xf8";   // 無効
static const char Mono[] = "\x94\x92\x8d\x95";       // 白黒
static const char Colours256[] =
    "256\x90"
    "F";                                                              // 256色
static const char FullColour[] = "\x83t\x83\x8b\x83J\x83\x89\x81[";   // フルカラー
static const char Preview[] = "\x83v\x83\x8c\x83r\x83\x85\x81[";      // プレビュー
// No split is needed here, because s is not a hex digit and ends the escape \x8d by itself.
static const char Run[] = "\x8e\xc0\x8ds";                            // 実行
static const char Cancel[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8b";    // キャンセル
static const char Options[] = "\x83I\x83v\x83V\x83\x87\x83\x93...";   // オプション...
// The \n is a single byte that breaks the message into two lines. The split before \xb3 only wraps
// the source line; the others keep a following e, b or B out of the escape.
static const char BoxText[] =
    "\x8c\xb4\x8d"
    "e\x91\xe4\x82\xc9\x8c\xb4\x8d"
    "e\x82\xf0\x83Z\x83"
    "b\x83g\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
    "B\n\x8f\x80\x94\xf5\x82\xaa\x82\xc5\x82\xab\x82\xbd\x82\xe7OK\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82"
    "\xb3\x82\xa2\x81"
    "B";   // 原稿台に原稿をセットしてください。\n準備ができたらOKを押してください。

// The values run on from 200, so OptionsId is 214, well clear of IDOK and IDCANCEL, which the Run
// and Cancel buttons use. A new name in the middle shifts those after it; the template and the
// test follow, as both use the names.
enum Ids : WORD {
    AreaLabelId = 200,
    CentredId,
    RightLabelId,
    FrameId,
    FeederId,
    InchId,
    MilliId,
    EditId,
    SliderId,
    DuplexId,
    DisabledEditId,
    ModeListId,
    ResolutionListId,
    PreviewId,
    OptionsId,
};

// The order of the entries is also the tab order. WS_GROUP on Inch starts the radio group and
// WS_GROUP on the edit ends it, so Inch and Milli form a group of two; an entry placed between
// them and the edit would join it. The frame spans 4 to 78 across and 16 to 28 down, which
// encloses the centred text at 6 to 76 and 18 to 26. A combo box's height of 60 includes its
// dropped list.
static const DialogItemTemplate items[] = {
    {"static", AreaLabel, WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 6, 70, 8, AreaLabelId},
    {"static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 4, 16, 74, 12, FrameId},
    {"static", Centred, WS_CHILD | WS_VISIBLE | SS_CENTER, 6, 18, 70, 8, CentredId},
    {"static", RightLabel, WS_CHILD | WS_VISIBLE | SS_RIGHT, 6, 32, 70, 8, RightLabelId},
    {"button", Feeder, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 46, 70, 10, FeederId},
    {"button", Inch, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 6, 58, 40, 10, InchId},
    {"button", Milli, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 58, 40, 10, MilliId},
    {"edit", EditText, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 6, 72, 100, 12,
     EditId},
    {"scrollbar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 6, 90, 120, 8, SliderId},
    {"button", Duplex, WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 6, 104, 70, 10, DuplexId},
    {"edit", Disabled, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED, 6, 118, 100, 12, DisabledEditId},
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 130, 6, 90, 60, ModeListId},
    {"combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 130, 24, 90, 60, ResolutionListId},
    {"button", Preview, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 130, 96, 60, 14, PreviewId},
    {"button", Run, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 114, 40, 14, IDOK},
    {"button", Cancel, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 176, 114, 50, 14, IDCANCEL},
    {"button", Options, WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 130, 132, 70, 14, OptionsId},
};

// DialogBox finds the template by the name "AllControls". The item count is worked out from the
// array, 17 at present, so a new entry is counted without a change here. The items must stay
// within 240 by 150 units: the Cancel button reaches 226 across and Options reaches 146 down.
static const DialogTemplate dialog = {"AllControls",
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                      8,
                                      8,
                                      240,
                                      150,
                                      Title,
                                      sizeof items / sizeof items[0],
                                      items};

}   // namespace allcontrols

#endif
