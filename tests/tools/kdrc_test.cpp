// The resource compiler on small scripts: what it stores for texts,
// conditionals, dialogs and cursors, and the diagnostics that stop a build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "compiler.h"
#include "cursor_masks.h"
#include "diagnostics.h"

namespace {

namespace fs = std::filesystem;
using kdrc::CompileError;
using kdrc::CompileOptions;
using kdrc::CompileResult;

// Feeds small scripts to kdrc::compileScript, and in the last test to the built executable, then
// compares the stored model, the generated source or the diagnostic text. Each test works in a
// directory of its own, named after the process and the test, which SetUp empties and TearDown
// deletes. The helpers build on each other: write stores a file there, compile stores its script
// as test.rc and runs the compiler on it, and diagnosticOf turns a CompileError from compile into
// its message. A test whose script includes another file must write that file before it compiles.
class KdrcScript : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("kdrc_test_" + std::to_string(getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run can leave its directory behind and process ids are reused, so old contents
        // under the same name go first. remove_all accepts a path that does not exist.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string write(const std::string& name, const std::string& text) {
        fs::path path = directory_ / name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Leaves the table name at its default, kdModuleResources, which the checks on generated
    // source rely on. A CompileError passes through to the caller.
    CompileResult compile(const std::string& script, const kdrc::SymbolTable& macros = {}) {
        CompileOptions options;
        options.scriptPath = write("test.rc", script);
        options.styleHeader = KDRC_STYLE_HEADER;
        options.macros = macros;
        return kdrc::compileScript(options);
    }

    // The diagnostic of a script that must fail; empty if it compiled.
    std::string diagnosticOf(const std::string& script) {
        // Only CompileError becomes text. Any other exception escapes and fails the test, so it
        // cannot pass for a diagnostic.
        try {
            compile(script);
        } catch (const CompileError& error) {
            return error.what();
        }
        return "";
    }

    // Expected diagnostics are built from this path, because a message begins with the script path
    // as compile passed it in.
    fs::path directory_;
};

// Spells expected CP932 text as numbers, so that it does not depend on this source file being
// UTF-8. The cast keeps the low eight bits, so 0x95 stays the byte 0x95 even where char is signed.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text += static_cast<char>(v);
    return text;
}

// ---- texts ---------------------------------------------------------------

TEST_F(KdrcScript, TextsAreStoredAsCodePage932WithEscapesResolved) {
    // literal is the script's own spelling, quotes included, so each backslash meant for the
    // script is doubled here. The fourth case reaches the compiler as "a\\b\"c\nd" and must be
    // stored as a, backslash, b, quote, c, line feed, d.
    struct Case {
        const char* literal;
        std::string expected;
    };
    const Case cases[] = {
        {"\"ｽｷｬﾅの準備\"", bytes({0xBD, 0xB7, 0xAC, 0xC5, 0x82, 0xCC, 0x8F, 0x80, 0x94, 0xF5})},
        // trail bytes 0x5C must survive as bytes, not be read as escapes
        {"\"表ソ\"", bytes({0x95, 0x5C, 0x83, 0x5C})},
        // a character of the CP932 extensions, absent from plain Shift_JIS
        {"\"①\"", bytes({0x87, 0x40})},
        {"\"a\\\\b\\\"c\\nd\"", "a\\b\"c\nd"},
        {"\"first \" \"second\"", "first second"},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        CompileResult result = compile(std::string("STRINGTABLE { 7, ") + c.literal + " }\n");
        // Has to stop the test, since the next line indexes the first element.
        ASSERT_EQ(result.model.strings.size(), 1u) << c.literal;
        EXPECT_EQ(result.model.strings[0].text, c.expected) << c.literal;
    }
}

// The ids arrive as 20, 1, 3, 10 and must come out sorted. The tables also mix braces with BEGIN
// and END, and ids with and without a comma after them, so both spellings have to be accepted.
TEST_F(KdrcScript, StringsAreOrderedByIdAcrossTablesAndFiles) {
    write("more.rc", "STRINGTABLE { 3 \"three\" }\n");
    CompileResult result = compile(
        "STRINGTABLE { 20, \"twenty\"\n 1, \"one\" }\n"
        "#include \"more.rc\"\n"
        "STRINGTABLE BEGIN 10, \"ten\" END\n");
    std::vector<uint16_t> ids;
    for (const auto& s : result.model.strings) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3, 10, 20}));
    // The script itself counts as a file read, next to more.rc.
    EXPECT_EQ(result.filesRead.size(), 2u);
}

TEST_F(KdrcScript, GeneratedSourceEscapesEveryByteThatIsNotPlainAscii) {
    // The script's text is the kanji, a question mark and an escaped quote. That is three
    // characters but four CP932 bytes, and the emitted entry must carry the byte count, 4.
    CompileResult result = compile("STRINGTABLE { 1, \"表?\\\"\" }\n");
    // 0x95 0x5C '?' '"' as octal escapes, so that neither a trigraph nor a
    // backslash trail byte can change the text.
    EXPECT_NE(result.source.find("{1, 4, \"\\225\\134\\077\\042\"}"), std::string::npos) << result.source;
    EXPECT_NE(result.source.find("extern \"C\" __attribute__((visibility(\"hidden\"))) const ResourceTable "
                                 "kdModuleResources = {"),
              std::string::npos);
}

// ---- conditionals ----------------------------------------------------------

TEST_F(KdrcScript, ModelMacrosSelectTheTextsOfOneModel) {
    // The directives stand inside the braces of one table, so they must work in the middle of a
    // statement. REVISION is undefined in the first three cases; its #if must then come out false
    // instead of stopping the build.
    const std::string script =
        "#define BASE 100\n"
        "STRINGTABLE {\n"
        "#if defined(MODEL_A)\n"
        "  BASE + 1, \"a\"\n"
        "#elif defined(MODEL_B) && !defined(LEGACY)\n"
        "  BASE + 2, \"b\"\n"
        "#else\n"
        "  BASE + 3, \"other\"\n"
        "#endif\n"
        "#ifdef LEGACY\n"
        "  5, \"legacy\"\n"
        "#endif\n"
        "#if REVISION >= 2\n"
        "  6, \"revised\"\n"
        "#endif\n"
        "}\n";
    struct Case {
        kdrc::SymbolTable macros;
        std::map<uint16_t, std::string> expected;
    };
    // With MODEL_B and LEGACY both set, the #elif fails on !defined(LEGACY), so the #else branch
    // supplies 100 + 3 = 103 and the later #ifdef adds 5.
    const Case cases[] = {
        {{{"MODEL_A", 1}}, {{101, "a"}}},
        {{{"MODEL_B", 1}}, {{102, "b"}}},
        {{{"MODEL_B", 1}, {"LEGACY", 1}}, {{5, "legacy"}, {103, "other"}}},
        {{{"REVISION", 2}}, {{6, "revised"}, {103, "other"}}},
    };
    for (const Case& c : cases) {
        std::map<uint16_t, std::string> found;
        // The loop's hidden reference to this member keeps the whole temporary CompileResult alive
        // until the loop ends. An accessor function returning a reference would not extend its
        // life in the same way.
        for (const auto& s : compile(script, c.macros).model.strings) found[s.id] = s.text;
        EXPECT_EQ(found, c.expected);
    }
}

// ---- dialogs ---------------------------------------------------------------

TEST_F(KdrcScript, DialogControlsCarryTheirClassesStylesAndPositions) {
    CompileResult result = compile(
        "CLASS \"Image\"\n"
        "Setup DIALOG 9, 10, 302, 164\n"
        "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
        "CAPTION \"設定\"\n"
        "{\n"
        "  LTEXT \"&Label\", -1, 4, 5, 64, 8\n"
        "  COMBOBOX 150, 69, 3, 102, 80\n"
        "  EDITTEXT 159, 112, 87, 16, 10, ES_AUTOHSCROLL | NOT WS_BORDER\n"
        "  CONTROL \"\", 177, \"image\", WS_BORDER, 192, 7, 106, 130\n"
        "  DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 3, 4\n"
        "}\n");
    ASSERT_EQ(result.model.dialogs.size(), 1u);
    const kdrc::DialogResource& dialog = result.model.dialogs[0];
    // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000 and DS_MODALFRAME 0x80 combined; nothing may be
    // added to what the STYLE line lists.
    EXPECT_EQ(dialog.style, 0x80C00080u);
    EXPECT_EQ(dialog.caption, bytes({0x90, 0xDD, 0x92, 0xE8}));
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}), (std::vector<int>{9, 10, 302, 164}));

    struct Expected {
        const char* className;
        uint32_t style;
        uint16_t id;
        int x, y, cx, cy;
    };
    // Apart from CONTROL's explicit WS_BORDER, most of these bits are defaults of the control
    // statement. The id -1 is kept in 16 bits as 0xFFFF, and the class declared as "Image" must be
    // found under the control's spelling "image".
    const Expected expected[] = {
        {"static", 0x50020000, 0xFFFF, 4, 5, 64, 8},     // child, visible, group, left
        {"combobox", 0x50210003, 150, 69, 3, 102, 80},   // drop-down list, vscroll, tab stop
        {"edit", 0x50010080, 159, 112, 87, 16, 10},      // border removed, auto-scroll added
        {"image", 0x50800000, 177, 192, 7, 106, 130},  {"button", 0x50010001, 1, 1, 2, 3, 4},
    };
    // The loop indexes both lists together, so a differing count must end the test here.
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const kdrc::DialogItem& item = dialog.items[i];
        EXPECT_EQ(item.className, expected[i].className) << i;
        EXPECT_EQ(item.style, expected[i].style) << i;
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<int>{expected[i].x, expected[i].y, expected[i].cx, expected[i].cy}))
            << i;
    }
}

// ---- cursors -----------------------------------------------------------------

TEST_F(KdrcScript, CursorMasksFollowThePictureWithRowsPaddedToWords) {
    // 18 pixels wide: two words a row, the padding transparent.
    CompileResult result = compile(
        "Hand CURSOR 1, 1 {\n"
        "  \"#. #.............#\"\n"
        "  \"                  \"\n"
        "}\n");
    ASSERT_EQ(result.model.cursors.size(), 1u);
    // The masks are built straight from the parsed picture, so the byte checks below do not depend
    // on how the generated source is laid out.
    kdrc::CursorMasks masks = kdrc::buildCursorMasks(result.model.cursors[0]);
    EXPECT_EQ(masks.rowBytes, 4u);
    // row 0: # . ' ' # then twelve '.', one '#', then padding
    EXPECT_EQ(masks.andMask, (std::vector<uint8_t>{0x20, 0x00, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Only white pixels set bits here. In row 0, pixels 1 and 4 to 7 give 0x4F, pixels 8 to 15
    // give 0xFF and pixel 16 gives 0x80. Padding and the blank second row stay 0.
    EXPECT_EQ(masks.xorMask, (std::vector<uint8_t>{0x4F, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_NE(result.source.find("{\"Hand\", 18, 2, 1, 1, cursor0And, cursor0Xor}"), std::string::npos);
}

// ---- diagnostics -----------------------------------------------------------

TEST_F(KdrcScript, ErrorsNameTheFileAndLineOfTheirCause) {
    // name only labels a failure. line is where the cause stands, not where reading stopped: an
    // unterminated #if is reported at the #if, and a hot spot outside the picture at the CURSOR
    // line.
    struct Case {
        const char* name;
        std::string script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"missing brace", "STRINGTABLE {\n 1, \"a\"\n", 2, "missing '}'"},
        {"stray token", "STRINGTABLE { 1, \"a\" }\n}\n", 2, "expected STRINGTABLE"},
        {"bad escape", "STRINGTABLE {\n 1, \"a\\q\" }\n", 2, "unknown escape \\q"},
        {"unterminated string", "STRINGTABLE {\n 1, \"abc\n}\n", 2, "unterminated string"},
        {"duplicate string id", "STRINGTABLE {\n 5, \"a\"\n 5, \"b\" }\n", 3, "string 5 is already defined at"},
        {"unconvertible text", "STRINGTABLE {\n 1, \"ok\"\n 2, \"a😀\" }\n", 3, "'😀' has no code page 932 form"},
        {"duplicate dialog", "Scan DIALOG 0,0,1,1 {}\nSCAN DIALOG 0,0,1,1 {}\n", 2, "dialog 'SCAN' is already defined"},
        {"unknown class", "D DIALOG 0,0,9,9 {\n CONTROL \"\", 1, \"widget\", 0, 0,0,1,1 }\n", 2,
         "unknown control class 'widget'"},
        {"unknown style", "D DIALOG 0,0,9,9\nSTYLE WS_POPUP | WS_FANCY\n{}\n", 2, "unknown style name 'WS_FANCY'"},
        {"duplicate control id", "D DIALOG 0,0,9,9 {\n LTEXT \"a\", 7, 0,0,1,1\n PUSHBUTTON \"b\", 7, 0,0,1,1 }\n", 3,
         "control id 7 is already used in dialog 'D' at line 2"},
        {"coordinate range", "D DIALOG 0,0,9,9 {\n LTEXT \"a\", 7, 0,0,40000,1 }\n", 2, "out of range"},
        {"cursor row", "C CURSOR 0,0 {\n \"#.\"\n \"#x\" }\n", 3, "a cursor row holds only"},
        {"cursor hot spot", "C CURSOR 2,0 {\n \"#.\" }\n", 1, "hot spot lies outside"},
        {"unterminated if", "#if 1\nSTRINGTABLE { 1, \"a\" }\n", 1, "unterminated #if"},
        {"else without if", "\n#else\n", 2, "#else without #if"},
        {"unknown directive", "#pragma once\n", 1, "unknown directive #pragma"},
        {"script's own error", "#ifndef MODEL_X\n#error \"no model given\"\n#endif\n", 2, "no model given"},
        {"redefined style constant", "#define WS_CHILD 1\n", 1, "already defined with another value"},
    };
    for (const Case& c : cases) {
        // A script that compiles by mistake yields an empty string, which fails both checks below.
        std::string diagnostic = diagnosticOf(c.script);
        std::string where = (directory_ / "test.rc").string() + ":" + std::to_string(c.line) + ": error: ";
        // rfind with position 0 can match only at the very start, which makes this a starts-with
        // test.
        EXPECT_EQ(diagnostic.rfind(where, 0), 0u) << c.name << ": " << diagnostic;
        EXPECT_NE(diagnostic.find(c.message), std::string::npos) << c.name << ": " << diagnostic;
    }
}

TEST_F(KdrcScript, ErrorsInAnIncludedFileNameThatFile) {
    std::string included = write("part.rc", "STRINGTABLE {\n 1, \"a\"\n 1, \"b\" }\n");
    std::string diagnostic = diagnosticOf("// top\n#include \"part.rc\"\n");
    EXPECT_EQ(diagnostic.rfind(included + ":3: error: string 1 is already defined at " + included + ":2", 0), 0u)
        << diagnostic;
    // A file that cannot be opened is blamed on the #include line. This script replaces the
    // earlier test.rc, because write truncates.
    EXPECT_NE(diagnosticOf("#include \"absent.rc\"\n").find("test.rc:1: error: cannot open"), std::string::npos);
}

// ---- the executable ----------------------------------------------------------

int runKdrc(const std::string& arguments, const std::string& errorFile) {
    // The shell splits this line at blanks, so the paths must contain none.
    std::string command = std::string(KDRC_EXECUTABLE) + " " + arguments + " 2>" + errorFile;
    int status = std::system(command.c_str());
    // std::system returns a wait status that has to be unpacked first. -1 marks an abnormal end,
    // as no exit code can be negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so the checks on its contents fail
// without an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(KdrcScript, ExecutableWritesTheTableOrExitsWithOneAndADiagnostic) {
    // The string is guarded by MODEL_Q, so finding it in the output proves that -D reached the
    // preprocessor.
    std::string good = write("good.rc", "#ifdef MODEL_Q\nSTRINGTABLE { 1, \"q\" }\n#endif\n");
    std::string bad = write("bad.rc", "STRINGTABLE {\n 1 }\n");
    std::string output = (directory_ / "out.cpp").string();
    std::string errors = (directory_ / "errors.txt").string();
    std::string common = std::string("--styles ") + KDRC_STYLE_HEADER + " -o " + output + " ";

    ASSERT_EQ(runKdrc(common + "-DMODEL_Q --symbol tableQ " + good, errors), 0) << readFile(errors);
    std::string source = readFile(output);
    EXPECT_NE(source.find("const ResourceTable tableQ = {"), std::string::npos);
    EXPECT_NE(source.find("{1, 1, \"q\"}"), std::string::npos);

    // The successful run left this file. It must be gone before the failing run, or its presence
    // afterwards would say nothing about that run.
    fs::remove(output);
    EXPECT_EQ(runKdrc(common + bad, errors), 1);
    EXPECT_EQ(readFile(errors).rfind(bad + ":2: error: ", 0), 0u) << readFile(errors);
    EXPECT_FALSE(fs::exists(output));

    // The script alone, without --styles and -o, is a bad command line, which has its own exit
    // status.
    EXPECT_EQ(runKdrc(good, errors), 2);
}

}   // namespace
