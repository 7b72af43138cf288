// Text in the system font: decoding of code page 932, cells, modes, measuring.
#include "gdi/cp932.h"
#include "picture.h"

namespace {

// Grey stands for an untouched pixel: the fixture fills the screen with it, and text and its cells
// are drawn in black or white.
const COLORREF White = RGB(255, 255, 255), Black = RGB(0, 0, 0), Grey = RGB(128, 128, 128);

// The byte counts in a row add up to the length of its input, so nothing is dropped even from
// malformed text. In 82 20 the lead byte becomes U+FFFD and takes one byte, and the space after it
// still decodes by itself.
TEST(Cp932, DecodesSingleAndDoubleByteCharacters) {
    struct Case {
        const char* text;
        std::vector<platform::gdi::DecodedChar> chars;
    } cases[] = {
        {"A~", {{0x41, 1}, {0x7E, 1}}},
        {"\xB1\xDF", {{0xFF71, 1}, {0xFF9F, 1}}},           // half-width katakana
        {"\x93\xFA\x96\x7B", {{0x65E5, 2}, {0x672C, 2}}},   // 日本
        {"\x82\xA0", {{0x3042, 2}}},                        // あ
        {"\x81\x40", {{0x3000, 2}}},                        // the ideographic space
        {"a\x82", {{0x61, 1}, {0xFFFD, 1}}},                // a lead byte cut off at the end
        {"\x82\x20", {{0xFFFD, 1}, {0x20, 1}}},             // a lead byte before a non-trail byte
    };
    for (const Case& c : cases) {
        auto decoded = platform::gdi::decodeCp932(c.text, int(strlen(c.text)));
        // The sizes must agree before the loop, which indexes both lists by the length of the
        // decoded one.
        ASSERT_EQ(decoded.size(), c.chars.size()) << c.text;
        for (size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i].codePoint, c.chars[i].codePoint) << c.text << " at " << i;
            EXPECT_EQ(decoded[i].bytes, c.chars[i].bytes) << c.text << " at " << i;
        }
    }
}

class Text : public SmallScreen {
protected:
    void SetUp() override {
        SmallScreen::SetUp();
        clear(Grey);
    }
};

// Unifont's "A": rows 2-13 of 0000 0000 1824 2442 427E 4242 4242 0000.
TEST_F(Text, OpaqueTextFillsItsCellsAndDrawsTheGlyph) {
    EXPECT_EQ(GetBkMode(dc), OPAQUE);   // a new context's defaults
    // Both setters return the colour they replace, so passing the default checks it and leaves it
    // in force.
    EXPECT_EQ(SetTextColor(dc, Black), Black);
    EXPECT_EQ(SetBkColor(dc, White), White);
    ASSERT_TRUE(TextOut(dc, 0, 0, "A", 1));
    // The dashes cover columns 8 to 15, which a single 8-pixel cell must not reach.
    std::map<char, COLORREF> colours = {{'.', White}, {'#', Black}, {'-', Grey}};
    EXPECT_TRUE(screenShows({"........--------", "........--------", "........--------", "........--------",
                             "...##...--------", "..#..#..--------", "..#..#..--------", ".#....#.--------",
                             ".#....#.--------", ".######.--------", ".#....#.--------", ".#....#.--------",
                             ".#....#.--------", ".#....#.--------", "........--------", "........--------"},
                            colours));
}

TEST_F(Text, TransparentTextLeavesTheBackgroundAndFullWidthTakesTwoCells) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, White);
    ASSERT_TRUE(TextOut(dc, 0, 0, "\x82\xA0", 2));   // あ across the 16 columns
    int inked = 0, left = 0, right = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            COLORREF p = pixel(x, y);
            ASSERT_TRUE(p == White || p == Grey) << x << "," << y;
            if (p == White) inked++, (x < 8 ? left : right)++;
        }
    // Loose bounds keep the test independent of the exact glyph: more than 10 pixels in both
    // halves shows that it spans two cells, and fewer than 128 of 256 rules out a filled block.
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
    EXPECT_LT(inked, 128);
}

TEST_F(Text, MeasuringCountsHalfAndFullWidthCells) {
    EXPECT_EQ(GetTextExtent(dc, "Scan", 4), DWORD(MAKELONG(32, 16)));
    // The literal is split because the hex escape would otherwise take the A as another digit. Two
    // characters of 16 pixels and two of 8 make 48.
    EXPECT_EQ(GetTextExtent(dc,
                            "\x93\xFA\x96\x7B"
                            "A\xB1",
                            6),
              DWORD(MAKELONG(48, 16)));
    EXPECT_EQ(GetTextExtent(dc, "", 0), DWORD(MAKELONG(0, 16)));
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmAveCharWidth, 8);
    EXPECT_FALSE(TextOut(dc, 0, 0, "A", -1));
}

TEST_F(Text, WithoutTheFontFileCharactersShowAsBoxes) {
    PlatformSetSystemFontFile("/nonexistent/unifont.hex");
    // Capturing starts before the first draw, and two characters are drawn so that a repeated
    // message would show.
    testing::internal::CaptureStderr();
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 0, 0, "A", 1);
    TextOut(dc, 8, 0, "A", 1);
    std::string said = testing::internal::GetCapturedStderr();
    PlatformSetSystemFontFile(nullptr);
    EXPECT_NE(said.find("not found"), std::string::npos);
    // The two searches also agree when nothing is found, so this line relies on the check before
    // it.
    EXPECT_EQ(said.find("not found"), said.rfind("not found"));   // said once
    EXPECT_EQ(pixel(1, 2), Black);                                // the box's corners
    EXPECT_EQ(pixel(6, 13), Black);
    EXPECT_EQ(pixel(3, 7), Grey);   // hollow
    EXPECT_EQ(pixel(9, 2), Black);
}

}   // namespace
