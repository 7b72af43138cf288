// The driver's compiled resource tables, one per model: the texts byte for
// byte, the templates the dialog procedures rely on, the differences between
// the models and generations, and a layout without overlapping controls.
#include <gtest/gtest.h>
#include <iconv.h>
#include <strings.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/user.h"

// Checks four compiled resource tables by running each parameterised test once per row of models.
// The tests reach entries through findString, findDialog and findItem, which return null for a
// missing entry, so a lookup is also how absence is proved. Expected Japanese texts are written in
// UTF-8 and pass through cp932 before they are compared with the table's bytes. Where the
// generations differ, optionUnit selects the expected ids, counts and positions. The layout tests
// at the end walk every dialog in a table instead of naming controls.
extern "C" const ResourceTable testResourcesKD7310;
extern "C" const ResourceTable testResourcesKD7320;
extern "C" const ResourceTable testResourcesKD5210;
extern "C" const ResourceTable testResourcesKD5220;

namespace {

// One row of expectations per model. The setup numbers are the position and size of the
// "ScanSetup" dialog in dialog units, and optionUnit selects which column of ids the tests use.
struct Model {
    const char* name;
    const ResourceTable* table;
    bool optionUnit;
    int setupX, setupY, setupWidth, setupHeight;
    int previewX;   // of the preview control in "ScanSetup"
};

const Model models[] = {
    {"KD-7310", &testResourcesKD7310, true, 9, 10, 302, 164, 192},
    {"KD-7320", &testResourcesKD7320, true, 9, 10, 302, 164, 192},
    {"KD-5210", &testResourcesKD5210, false, 13, 10, 297, 161, 183},
    {"KD-5220", &testResourcesKD5220, false, 15, 13, 294, 161, 181},
};

// GoogleTest finds this overload by argument type and prints the model's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Model& model, std::ostream* out) { *out << model.name; }

class DriverResources : public ::testing::TestWithParam<Model> {};

// The CP932 form of a UTF-8 text, through the C library, independently of
// the resource compiler's own conversion.
std::string cp932(const std::string& utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    std::string input = utf8;
    // Two output bytes per input byte, plus four, is more than CP932 needs: kanji shrink from
    // three bytes to two and half-width katakana from three to one.
    std::string output(input.size() * 2 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // iconv reports failure as (size_t)-1. The expectation records it with the offending text but
    // does not stop the test, so the part converted so far is still returned.
    EXPECT_NE(converted, static_cast<size_t>(-1)) << utf8;
    // iconv lowers outLeft by what it wrote, so this trims the unused tail. "ｲﾝﾁ" is 9 bytes in
    // UTF-8, which gives a buffer of 22; 3 bytes are written, 19 are left, and the result has
    // length 3.
    output.resize(output.size() - outLeft);
    return output;
}

// Searches linearly, so it works even on a table whose order is wrong. The result points into the
// table and is null when the id is absent.
const ResourceString* findString(const ResourceTable& table, WORD id) {
    for (WORD i = 0; i < table.stringCount; ++i)
        if (table.strings[i].id == id) return &table.strings[i];
    return nullptr;
}

// The placeholder turns a missing id into a readable mismatch instead of a null dereference. The
// text is built from the stored length, so a wrong length also shows up as a mismatch.
std::string stringText(const ResourceTable& table, WORD id) {
    const ResourceString* s = findString(table, id);
    return s ? std::string(s->text, s->length) : std::string("<absent>");
}

// Ignores case in the name, as Windows does when it looks up a resource by name.
const DialogTemplate* findDialog(const ResourceTable& table, const char* name) {
    for (WORD i = 0; i < table.dialogCount; ++i)
        if (strcasecmp(table.dialogs[i].name, name) == 0) return &table.dialogs[i];
    return nullptr;
}

// Returns the first item with the id. That is unambiguous only while ids are unique within a
// dialog, which the layout test below checks.
const DialogItemTemplate* findItem(const DialogTemplate& dialog, WORD id) {
    for (WORD i = 0; i < dialog.itemCount; ++i)
        if (dialog.items[i].id == id) return &dialog.items[i];
    return nullptr;
}

// Position and size in dialog units. The equality and stream operators let EXPECT_EQ compare a
// whole rectangle at once and print both sides when they differ.
struct Geometry {
    int x, y, cx, cy;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && cx == o.cx && cy == o.cy; }
};

Geometry geometryOf(const DialogItemTemplate& item) { return {item.x, item.y, item.cx, item.cy}; }

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << "(" << g.x << ", " << g.y << ", " << g.cx << ", " << g.cy << ")";
}

// ---- strings -----------------------------------------------------------------

TEST_P(DriverResources, StringsAreAscendingWithTheirLengths) {
    const ResourceTable& table = *GetParam().table;
    // Without this an empty table would pass, because the loop would have nothing to check.
    ASSERT_GT(table.stringCount, 0);
    for (WORD i = 0; i < table.stringCount; ++i) {
        // Equality also shows that no zero byte lies inside the text, since strlen would stop
        // there.
        EXPECT_EQ(std::strlen(table.strings[i].text), table.strings[i].length) << table.strings[i].id;
        if (i > 0) {
            // Strictly less, so a repeated id fails as well as a misplaced one.
            EXPECT_LT(table.strings[i - 1].id, table.strings[i].id);
        }
    }
}

TEST_P(DriverResources, SharedStringsHoldTheirExactTexts) {
    struct Case {
        WORD id;
        const char* utf8;
    };
    const Case cases[] = {
        {1, "cm"},
        {2, "ｲﾝﾁ"},
        {3, "ﾄﾞｯﾄ"},
        {10, "."},
        {11, "2"},
        {20, "KDSCAN$$"},
        {50, "ﾊﾟﾚｯﾄ作成中..."},
        {51, "画像作成中..."},
        {100, "ﾌﾙｶﾗｰ"},
        {101, "256色ｶﾗｰ"},
        {102, "64色ｶﾗｰ"},
        {103, "8色ｶﾗｰ"},
        {104, "256階調ｸﾞﾚｰ"},
        {105, "16階調ｸﾞﾚｰ"},
        {106, "4階調ｸﾞﾚｰ"},
        {107, "ﾓﾉｸﾛ"},
        {110, "中間調 A(硬調)"},
        {111, "中間調 B(軟調)"},
        {112, "中間調 C(網点)"},
        {120, "なし"},
        {121, "赤"},
        {122, "緑"},
        {123, "青"},
        {130, "CRT A(線画用)"},
        {131, "CRT B(多値表示用)"},
        {132, "ﾌﾟﾘﾝﾀ A(高密度用)"},
        {133, "ﾌﾟﾘﾝﾀ B(低密度用)"},
        {134, "ﾌﾟﾘﾝﾀ C(字画混在)"},
        {140, "CRTﾃﾞｨｽﾌﾟﾚｲ用"},
        {141, "ｲﾝﾊﾟｸﾄﾌﾟﾘﾝﾀ用"},
        {142, "熱転写ﾌﾟﾘﾝﾀ用"},
        {143, "ｲﾝｸｼﾞｪｯﾄﾌﾟﾘﾝﾀ用"},
        {201, "ｽｷｬﾅの準備ができていません。\n接続を確認して、再度実行してください。"},
        {202, "ｽｷｬﾅﾄﾞﾗｲﾊﾞが見つかりません。"},
        {203, "ADFの準備ができていません。\n正しくｾｯﾄして、再度実行してください。"},
        {204, "透過原稿ﾕﾆｯﾄの準備ができていません。\n正しくｾｯﾄして、再度実行してください。"},
        {205,
         "'ﾌﾟﾚﾋﾞｭｰ'実行のためのﾒﾓﾘが足りません。\n"
         "不要なｳｨﾝﾄﾞｳを閉じ、十分なﾒﾓﾘを確保してから、再度実行してください。"},
    };
    const ResourceTable& table = *GetParam().table;
    for (const Case& c : cases) EXPECT_EQ(stringText(table, c.id), cp932(c.utf8)) << c.id;
    // A few in literal bytes: half-width katakana are single bytes, and the
    // line feed between a message's lines is one byte 0x0A.
    EXPECT_EQ(stringText(table, 2), "\xB2\xDD\xC1");
    EXPECT_EQ(stringText(table, 201).substr(0, 4), "\xBD\xB7\xAC\xC5");
    // Four single-byte katakana and twelve double-byte characters come before the line feed: 4 +
    // 12 * 2 = 28.
    EXPECT_EQ(stringText(table, 201).find('\n'), 28u);
}

TEST_P(DriverResources, HalftoneAndScanModeStringsFollowTheGeneration) {
    const Model& model = GetParam();
    const ResourceTable& table = *model.table;
    if (model.optionUnit) {
        const char* const halftones[] = {"中間調 A(硬調)", "中間調 B(軟調)",   "中間調 C(網点)",   "ﾃﾞｨｻﾞ A(ﾍﾞｲﾔｰ)",
                                         "ﾃﾞｨｻﾞ B(渦巻)",  "ﾃﾞｨｻﾞ C(4*4網点)", "ﾃﾞｨｻﾞ D(8*4網点)", "なし"};
        // The eight names take the consecutive ids 110 to 117, so the array order is the id order.
        for (WORD i = 0; i < 8; ++i) EXPECT_EQ(stringText(table, 110 + i), cp932(halftones[i])) << 110 + i;
        // The entry for no halftone in literal bytes. It is the last of the list in both
        // generations: id 117 here, but 113 on the earlier one, whose list has only three patterns
        // before it.
        EXPECT_EQ(stringText(table, 117), "\x82\xC8\x82\xB5");
        EXPECT_EQ(stringText(table, 150), cp932("高速"));
        EXPECT_EQ(stringText(table, 151), cp932("普通"));
    } else {
        EXPECT_EQ(stringText(table, 113), "\x82\xC8\x82\xB5");
        // The ids must be missing altogether, so the pointer is tested; an entry with an empty
        // text would fail.
        for (WORD id : {114, 115, 116, 117, 150, 151}) EXPECT_EQ(findString(table, id), nullptr) << id;
    }
}

// ---- the templates shared by all models ----------------------------------------

TEST_P(DriverResources, NextPagePromptAndProgressTemplatesAreAsTheDriverUsesThem) {
    const ResourceTable& table = *GetParam().table;
    const DialogTemplate* manual = findDialog(table, "Manual");
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->style, 0x90400000u);
    EXPECT_EQ((Geometry{manual->x, manual->y, manual->cx, manual->cy}), (Geometry{66, 46, 168, 36}));
    EXPECT_STREQ(manual->caption, "");

    const DialogTemplate* scan = findDialog(table, "Scan");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->style, 0x90000080u);
    EXPECT_EQ((Geometry{scan->x, scan->y, scan->cx, scan->cy}), (Geometry{59, 23, 167, 53}));
    EXPECT_EQ(scan->caption, cp932("実行"));

    struct Control {
        // Each row names its dialog because ids are unique only within one: 100 and 2 occur in
        // both "Manual" and "Scan".
        const DialogTemplate* dialog;
        WORD id;
        const char* className;
        DWORD kind;   // the low style bits: alignment, frame or button type
        const char* text;
        Geometry geometry;
    };
    const Control controls[] = {
        {manual, 100, "static", SS_CENTER, "次の原稿をｾｯﾄして下さい。", {7, 5, 159, 8}},
        {manual, 1, "button", BS_DEFPUSHBUTTON, "了解", {38, 18, 38, 14}},
        {manual, 2, "button", BS_PUSHBUTTON, "取消", {92, 18, 38, 14}},
        {scan, 100, "static", SS_RIGHT, "現在のﾍﾟｰｼﾞ  :", {18, 5, 64, 9}},
        {scan, 101, "static", SS_RIGHT, "1", {83, 5, 12, 9}},
        {scan, 112, "static", SS_LEFT, "/", {97, 5, 4, 9}},
        {scan, 113, "static", SS_LEFT, "1", {103, 5, 16, 9}},
        {scan, 102, "static", SS_BLACKFRAME, "", {6, 15, 150, 10}},
        {scan, 109, "static", SS_LEFT, "取り込み中...", {6, 42, 53, 9}},
        {scan, 110, "static", SS_RIGHT, "0", {60, 42, 13, 9}},
        {scan, 111, "static", SS_LEFT, "%", {74, 42, 12, 9}},
        {scan, 2, "button", BS_PUSHBUTTON, "取消", {109, 37, 34, 14}},
    };
    for (const Control& c : controls) {
        const DialogItemTemplate* item = findItem(*c.dialog, c.id);
        ASSERT_NE(item, nullptr) << c.dialog->name << " " << c.id;
        EXPECT_STREQ(item->className, c.className) << c.id;
        // The mask keeps the type bits and drops flags such as WS_VISIBLE, WS_TABSTOP and
        // WS_GROUP, so the table need not list those.
        EXPECT_EQ(item->style & 0x0F, c.kind) << c.dialog->name << " " << c.id;
        EXPECT_EQ(item->text, cp932(c.text)) << c.id;
        EXPECT_EQ(geometryOf(*item), c.geometry) << c.dialog->name << " " << c.id;
    }
    const char* const scale[] = {"0", "25", "50", "75", "100"};
    const int scaleX[] = {5, 39, 77, 114, 150};
    // The five marks have the consecutive ids 104 to 108. At y 26 they stand just under the frame
    // with id 102, which ends at 15 + 10 = 25.
    for (WORD i = 0; i < 5; ++i) {
        const DialogItemTemplate* mark = findItem(*scan, 104 + i);
        ASSERT_NE(mark, nullptr);
        EXPECT_STREQ(mark->text, scale[i]);
        EXPECT_EQ(mark->x, scaleX[i]);
        EXPECT_EQ(mark->y, 26);
    }
}

// ---- the setup dialog and the Options dialog -------------------------------------

struct SetupControl {
    // The same control often has a different number in each generation, and a number can change
    // its meaning: 157 is a radio button here but a check box in the other column. Always look a
    // control up through the column of the model under test.
    WORD optionUnitId;
    WORD earlierId;   // 0: absent on the earlier generation
    const char* className;
    DWORD kind;   // low style bits
};

const SetupControl setupControls[] = {
    {150, 150, "combobox", CBS_DROPDOWNLIST},
    {151, 151, "combobox", CBS_DROPDOWNLIST},
    {152, 152, "combobox", CBS_DROPDOWNLIST},
    {153, 153, "combobox", CBS_DROPDOWNLIST},
    {154, 154, "combobox", CBS_DROPDOWNLIST},
    {155, 0, "combobox", CBS_DROPDOWNLIST},
    {100, 100, "static", SS_LEFT},
    {101, 102, "static", SS_LEFT},
    {102, 104, "static", SS_LEFT},
    {103, 106, "static", SS_LEFT},
    {104, 108, "static", SS_LEFT},
    {105, 0, "static", SS_LEFT},
    {106, 202, "static", SS_LEFT},
    {156, 201, "button", BS_AUTORADIOBUTTON},
    {157, 200, "button", BS_AUTORADIOBUTTON},
    {158, 0, "scrollbar", SBS_HORZ},
    {159, 0, "edit", ES_LEFT},
    {160, 155, "scrollbar", SBS_HORZ},
    {161, 156, "edit", ES_LEFT},
    {162, 157, "button", BS_CHECKBOX},
    {163, 158, "scrollbar", SBS_HORZ},
    {164, 159, "edit", ES_LEFT},
    {165, 160, "scrollbar", SBS_HORZ},
    {166, 161, "edit", ES_LEFT},
    {167, 162, "button", BS_CHECKBOX},
    {168, 163, "scrollbar", SBS_HORZ},
    {169, 164, "edit", ES_LEFT},
    {170, 165, "scrollbar", SBS_HORZ},
    {171, 166, "edit", ES_LEFT},
    {172, 167, "edit", ES_LEFT},
    {173, 168, "edit", ES_LEFT},
    {174, 170, "edit", ES_LEFT},
    {140, 140, "static", SS_LEFT},
    {141, 141, "static", SS_LEFT},
    {175, 172, "hruler", 0},
    {176, 173, "vruler", 0},
    {177, 174, "image", 0},
    {3, 171, "button", BS_PUSHBUTTON},
    {4, 0, "button", BS_PUSHBUTTON},
    {1, 1, "button", BS_DEFPUSHBUTTON},
    {2, 2, "button", BS_PUSHBUTTON},
};

TEST_P(DriverResources, SetupTemplateHasTheGenerationsControlsWithTheirIdsAndClasses) {
    const Model& model = GetParam();
    const DialogTemplate* setup = findDialog(*model.table, "ScanSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->style, 0x80C80080u);
    EXPECT_EQ(setup->caption, cp932("設定"));
    EXPECT_EQ((Geometry{setup->x, setup->y, setup->cx, setup->cy}),
              (Geometry{model.setupX, model.setupY, model.setupWidth, model.setupHeight}));
    // The count covers the whole template, including controls that setupControls does not list:
    // the table has 41 rows, of which 36 apply to the earlier generation. Adding or removing any
    // control means changing these totals.
    EXPECT_EQ(setup->itemCount, model.optionUnit ? 61 : 53);

    for (const SetupControl& c : setupControls) {
        WORD id = model.optionUnit ? c.optionUnitId : c.earlierId;
        if (id == 0) continue;
        const DialogItemTemplate* item = findItem(*setup, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(strcasecmp(item->className, c.className), 0) << id << " " << item->className;
        EXPECT_EQ(item->style & 0x0F, c.kind) << id;
        // Checked separately because the mask above discards this bit. A child control without it
        // would not appear with the dialog.
        EXPECT_NE(item->style & WS_VISIBLE, 0u) << id;
        if (std::strcmp(c.className, "combobox") == 0) {
            // A sorted list would reorder its entries as they are added, so an entry's index would
            // no longer follow the order of insertion. The bit lies outside the 0x0F mask and
            // needs its own check.
            EXPECT_EQ(item->style & CBS_SORT, 0u) << id;
        }
    }
    if (!model.optionUnit) {
        // These ids belong to the ruler, image and Options controls of the other generation, so
        // finding one here would mean that the two templates were mixed.
        for (WORD absent : {175, 176, 177, 4}) {
            EXPECT_EQ(findItem(*setup, absent), nullptr) << absent;
        }
    }

    struct Text {
        WORD optionUnitId, earlierId;
        const char* utf8;
    };
    const Text texts[] = {
        {100, 100, "表現色(&C):"},
        {101, 102, "中間調(&H):"},
        {102, 104, "ﾄﾞﾛｯﾌﾟｱｳﾄ(&D):"},
        {103, 106, "濃度補正(&G):"},
        {104, 108, "色補正(&L):"},
        {105, 0, "取り込みﾓｰﾄﾞ(&M):"},
        {106, 202, "ｶﾗｰ取り込み(&S):"},
        {156, 201, "線順次"},
        {157, 200, "面順次"},
        {162, 157, "連動"},
        {167, 162, "連動"},
        {3, 171, "ﾌﾟﾚﾋﾞｭｰ(&P)"},
        {4, 0, "ｵﾌﾟｼｮﾝ(&O)"},
        {1, 1, "了解"},
        {2, 2, "取消"},
    };
    for (const Text& t : texts) {
        WORD id = model.optionUnit ? t.optionUnitId : t.earlierId;
        if (id == 0) continue;
        const DialogItemTemplate* item = findItem(*setup, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->text, cp932(t.utf8)) << id;
    }
}

TEST_P(DriverResources, SetupPreviewRulersAndButtonsStandWhereTheGenerationPutsThem) {
    const Model& model = GetParam();
    const DialogTemplate& setup = *findDialog(*model.table, "ScanSetup");
    struct Placed {
        WORD id;
        Geometry geometry;
    };
    const int p = model.previewX;
    // The option-unit generation stacks its four buttons in two rows below the preview, while the
    // earlier one has three in a single row at y 142. There the rulers follow previewX: for
    // KD-5210 it is 183, so the vertical ruler starts at 173, is 8 wide and ends at 181, two units
    // short of the preview.
    const std::vector<Placed> placed =
        model.optionUnit
            ? std::vector<Placed>{{177, {192, 7, 106, 130}}, {176, {184, 7, 7, 130}}, {175, {192, 1, 106, 5}},
                                  {3, {194, 139, 48, 11}},   {4, {248, 139, 48, 11}}, {1, {194, 151, 48, 11}},
                                  {2, {248, 151, 48, 11}}}
            : std::vector<Placed>{{174, {p, 12, 106, 146}}, {173, {p - 10, 12, 8, 146}}, {172, {p, 3, 106, 8}},
                                  {171, {14, 142, 44, 14}}, {1, {64, 142, 44, 14}},      {2, {114, 142, 44, 14}}};
    if (model.optionUnit) {
        // The six lists must line up as one column, from x 69 to 69 + 102 = 171.
        for (WORD list = 150; list <= 155; ++list) {
            EXPECT_EQ(findItem(setup, list)->x, 69) << list;
            EXPECT_EQ(findItem(setup, list)->cx, 102) << list;
        }
        for (WORD slider : {158, 160, 163, 165, 168, 170}) {
            EXPECT_EQ(findItem(setup, slider)->x, 63) << slider;
            EXPECT_EQ(findItem(setup, slider)->cx, 37) << slider;
        }
        EXPECT_EQ(findItem(setup, 172)->x, 138);
        EXPECT_EQ(findItem(setup, 173)->x, 138);
    }
    for (const Placed& c : placed) EXPECT_EQ(geometryOf(*findItem(setup, c.id)), c.geometry) << c.id;
}

TEST_P(DriverResources, SetupFocusStartsOnTheColourTypeListAndRadioGroupsAreClosed) {
    const Model& model = GetParam();
    const DialogTemplate& setup = *findDialog(*model.table, "ScanSetup");
    WORD firstTabStop = 0;
    // Items are visited in template order, which is also the tab order, and the search ends at the
    // first tab stop. Windows gives that control the focus when a dialog opens, unless its
    // procedure chooses another.
    for (WORD i = 0; i < setup.itemCount && firstTabStop == 0; ++i)
        if (setup.items[i].style & WS_TABSTOP) firstTabStop = setup.items[i].id;
    EXPECT_EQ(firstTabStop, 150);

    // The colour-sequence buttons form one group: the first opens it, the
    // control after the second closes it.
    WORD lineSequential = model.optionUnit ? 156 : 201;
    WORD pageSequential = model.optionUnit ? 157 : 200;
    // The bound keeps items i + 1 and i + 2 inside the template, since both neighbours are
    // examined.
    for (WORD i = 0; i + 2 < setup.itemCount; ++i) {
        if (setup.items[i].id != lineSequential) continue;
        EXPECT_NE(setup.items[i].style & WS_GROUP, 0u);
        EXPECT_EQ(setup.items[i + 1].id, pageSequential);
        EXPECT_EQ(setup.items[i + 1].style & WS_GROUP, 0u);
        // A group runs until the next control with WS_GROUP. Without the bit here, later controls
        // would join the radio buttons' group and arrow keys could move into them.
        EXPECT_NE(setup.items[i + 2].style & WS_GROUP, 0u);
    }
}

TEST_P(DriverResources, OptionsDialogExistsOnlyOnTheOptionUnitGeneration) {
    const Model& model = GetParam();
    const DialogTemplate* options = findDialog(*model.table, "Options");
    // On the earlier generation the absence of the template is the whole test, so it returns
    // before anything is dereferenced.
    if (!model.optionUnit) {
        EXPECT_EQ(options, nullptr);
        return;
    }
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->style, 0x80C80080u);
    EXPECT_EQ(options->caption, cp932("設定[ｵﾌﾟｼｮﾝ]"));
    EXPECT_EQ((Geometry{options->x, options->y, options->cx, options->cy}), (Geometry{95, 50, 119, 69}));
    struct Control {
        WORD id;
        DWORD kind;
        const char* text;
        // The radio buttons' horizontal positions are left open, and only their row is fixed; the
        // labels and push buttons have both coordinates checked.
        int x, y;   // -1: free
    };
    const Control controls[] = {
        {100, SS_LEFT, "給紙(&P):", 5, 4},         {110, BS_AUTORADIOBUTTON, "手差し", -1, 12},
        {111, BS_AUTORADIOBUTTON, "ADF", -1, 12},  {101, SS_LEFT, "原稿(&K):", 5, 26},
        {112, BS_AUTORADIOBUTTON, "普通", -1, 34}, {113, BS_AUTORADIOBUTTON, "透過", -1, 34},
        {1, BS_DEFPUSHBUTTON, "了解", 19, 50},     {2, BS_PUSHBUTTON, "取消", 67, 50},
    };
    // Together with the lookups below, an equal count proves that the dialog holds these eight
    // controls and no others.
    EXPECT_EQ(options->itemCount, std::size(controls));
    for (const Control& c : controls) {
        const DialogItemTemplate* item = findItem(*options, c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->style & 0x0F, c.kind) << c.id;
        EXPECT_EQ(item->text, cp932(c.text)) << c.id;
        if (c.x >= 0) {
            EXPECT_EQ(item->x, c.x) << c.id;
        }
        EXPECT_EQ(item->y, c.y) << c.id;
    }
    EXPECT_EQ(geometryOf(*findItem(*options, 1)), (Geometry{19, 50, 32, 14}));
    EXPECT_EQ(geometryOf(*findItem(*options, 2)), (Geometry{67, 50, 32, 14}));
    // Two independent groups: the feeder buttons and the document buttons.
    EXPECT_NE(findItem(*options, 110)->style & WS_GROUP, 0u);
    // Automatic radio buttons clear the others in their group. If this bit were missing, choosing
    // a document type could also clear the feeder choice.
    EXPECT_NE(findItem(*options, 112)->style & WS_GROUP, 0u);
}

// ---- layout ----------------------------------------------------------------------

// A drop-down list's template height includes its dropped list; closed it
// takes one line.
int closedHeight(const DialogItemTemplate& item) { return strcasecmp(item.className, "combobox") == 0 ? 12 : item.cy; }

TEST_P(DriverResources, EveryControlLiesInsideItsDialogWithoutOverlapOrRepeatedId) {
    const ResourceTable& table = *GetParam().table;
    for (WORD d = 0; d < table.dialogCount; ++d) {
        const DialogTemplate& dialog = table.dialogs[d];
        std::set<WORD> ids;
        for (WORD i = 0; i < dialog.itemCount; ++i) {
            const DialogItemTemplate& a = dialog.items[i];
            // insert reports false in second when the id is already in the set, which is how a
            // repeat is noticed.
            EXPECT_TRUE(ids.insert(a.id).second) << dialog.name << " repeats id " << a.id;
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.cx <= dialog.cx && a.y + closedHeight(a) <= dialog.cy)
                << dialog.name << " " << a.id << " " << geometryOf(a);
            // Comparing only with earlier items visits each pair once and never compares an item
            // with itself.
            for (WORD j = 0; j < i; ++j) {
                const DialogItemTemplate& b = dialog.items[j];
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges therefore pass, and a shared strip of one unit
                // fails. Lists count with their closed height, otherwise a dropped list would
                // overlap the controls below it.
                bool apart = a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + closedHeight(a) <= b.y ||
                             b.y + closedHeight(b) <= a.y;
                EXPECT_TRUE(apart) << dialog.name << ": " << a.id << " " << geometryOf(a) << " overlaps " << b.id << " "
                                   << geometryOf(b);
            }
        }
    }
}

// Width of a CP932 text in dialog units with the system font: a single-byte
// character is one 8-pixel cell (4 units), a double-byte one two cells; a
// mnemonic '&' takes no room.
int textWidth(const char* text) {
    // Counts in character cells and converts at the end. "表現色(&C):" has three double-byte
    // characters and four single-byte ones besides the '&', so 6 + 4 = 10 cells, or 40 units.
    int cells = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c;) {
        if (*c == '&') {
            ++c;
            continue;
        }
        // The two ranges are the lead bytes of CP932. Half-width katakana, 0xA1 to 0xDF, fall
        // between them and so count as one cell.
        bool doubleByte = (*c >= 0x81 && *c <= 0x9F) || (*c >= 0xE0 && *c <= 0xFC);
        cells += doubleByte ? 2 : 1;
        // A lead byte at the very end advances by one only, so the loop still meets the
        // terminating zero instead of stepping over it.
        c += doubleByte && c[1] ? 2 : 1;
    }
    return cells * 4;
}

TEST_P(DriverResources, EveryTextFitsItsControl) {
    const ResourceTable& table = *GetParam().table;
    for (WORD d = 0; d < table.dialogCount; ++d) {
        const DialogTemplate& dialog = table.dialogs[d];
        for (WORD i = 0; i < dialog.itemCount; ++i) {
            const DialogItemTemplate& item = dialog.items[i];
            DWORD kind = item.style & 0x0F;
            int room = item.cx;
            if (strcasecmp(item.className, "button") == 0) {
                bool marked = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                              kind == BS_AUTORADIOBUTTON;
                // The preview button on the earlier generation shows how tight this is: its text
                // takes 10 cells, or 40 units, and its width of 44 less 4 for the frame leaves
                // exactly 40.
                room -= marked ? 12 : 4;   // the check mark, or the push button's frame
            } else if (strcasecmp(item.className, "static") != 0) {
                // Lists, scroll bars, edit fields, rulers and the image are not measured; only
                // buttons and static texts are.
                continue;
            }
            EXPECT_LE(textWidth(item.text), room) << dialog.name << " " << item.id;
        }
    }
}

// ---- the cursor --------------------------------------------------------------------

TEST_P(DriverResources, HandCursorIsAThirtyTwoPixelHandWithItsHotSpotInside) {
    const ResourceTable& table = *GetParam().table;
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(table.cursorCount, 1);
    const CursorResource& hand = table.cursors[0];
    EXPECT_STREQ(hand.name, "HandCursor");
    EXPECT_EQ(hand.width, 32);
    EXPECT_EQ(hand.height, 32);
    EXPECT_EQ(hand.hotX, 15);
    EXPECT_EQ(hand.hotY, 17);

    // Each mask row is 32 pixels in 4 bytes, with the leftmost pixel in the highest bit. For x 15
    // and y 17 that is byte 17 * 4 + 1 = 69, shifted by 7 - 7 = 0, so its lowest bit.
    auto bit = [](const BYTE* mask, int x, int y) { return (mask[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
    int transparent = 0, black = 0, white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int a = bit(hand.andMask, x, y);
            int x2 = bit(hand.xorMask, x, y);
            // The AND mask keeps or clears the screen pixel, then the XOR mask is applied: 0 and 0
            // give black, 0 and 1 white, 1 and 0 leave the screen as it is, and 1 and 1 invert it.
            // The hand must not use the last.
            EXPECT_FALSE(a == 1 && x2 == 1) << "inverting pixel at " << x << "," << y;
            transparent += a == 1 && x2 == 0;
            black += a == 0 && x2 == 0;
            white += a == 0 && x2 == 1;
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_GT(transparent, 0);
    EXPECT_EQ(bit(hand.andMask, 0, 0), 1);                                     // the ground is transparent
    // Weighting the XOR bit by two gives each combination its own value: 0 black, 1 transparent, 2
    // white and 3 inverting. One comparison therefore checks both masks.
    EXPECT_EQ(bit(hand.andMask, 15, 17) + bit(hand.xorMask, 15, 17) * 2, 2);   // hot spot on white
}

INSTANTIATE_TEST_SUITE_P(Models, DriverResources, ::testing::ValuesIn(models),
                         [](const ::testing::TestParamInfo<Model>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "KD-7310" becomes "KD7310". A model name must
                             // contain a hyphen, and just one: without any, find returns npos and
                             // erase throws, and a second one would stay in the name.
                             name.erase(name.find('-'), 1);
                             return name;
                         });

}   // namespace
