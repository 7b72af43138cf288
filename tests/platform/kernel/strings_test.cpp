/*
 * Checks the Windows string calls: printf-style formatting, comparison without case, and copying.
 * Two rules run through the tests: output stays within its buffer, and a double-byte character is
 * handled as a unit.
 */
#include <string>

#include "kernel_fixture.h"

namespace {

// The local buffer has no size argument to go with it, so this relies on wvsprintf stopping at
// WSPRINTF_LIMIT.
std::string format(const char* pattern, ...) {
    char out[WSPRINTF_LIMIT];
    va_list args;
    va_start(args, pattern);
    wvsprintf(out, pattern, args);
    va_end(args);
    return out;
}

}   // namespace

TEST(Strings, FormatsTheOldConversions) {
    EXPECT_EQ(format("%d|%5d|%-5d|%05d", 42, -7, 3, -12), "42|   -7|3    |-0012");
    EXPECT_EQ(format("%u %x %X %04x", 65535u, 0xbeef, 0xbeef, 0xa), "65535 beef BEEF 000a");
    // The casts matter because variable arguments are not converted: the long conversions here
    // read 32 bits, while a C++ long may be wider.
    EXPECT_EQ(format("%ld %lu %lX", static_cast<int32_t>(-100000), static_cast<uint32_t>(4000000000u),
                     static_cast<uint32_t>(0xDEADBEEF)),
              "-100000 4000000000 DEADBEEF");
    // 70000 - 65536 = 4464.
    EXPECT_EQ(format("%d", 70000), "4464") << "a plain %d is 16 bits wide";
    EXPECT_EQ(format("%s=%c%%", "a", 'b'), "a=b%");
    EXPECT_EQ(format("%-4s|%4s", "ab", "cd"), "ab  |  cd");
}

TEST(Strings, FormattingIsBounded) {
    char small[6];
    EXPECT_EQ(wsprintf(small, "%s", "ok"), 2);
    char out[8];
    auto bounded = [&](const char* pattern, ...) {
        va_list args;
        va_start(args, pattern);
        int n = wvsnprintf(out, sizeof out, pattern, args);
        va_end(args);
        return n;
    };
    // Eight bytes hold 7 characters and the terminator. The result counts what was stored, unlike
    // C's vsnprintf, which would return 10.
    EXPECT_EQ(bounded("%s", "0123456789"), 7);
    EXPECT_STREQ(out, "0123456");
    std::string longText(3000, 'x');
    char limit[WSPRINTF_LIMIT + 16];
    EXPECT_EQ(wsprintf(limit, "%s", longText.c_str()), WSPRINTF_LIMIT - 1);
}

TEST(Strings, CompareIgnoringCaseLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ(lstrcmpi("Image", "IMAGE"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("b", "A"), 0);
    // 0x82 0x61 is a full-width letter: its trail byte 'a' must not be folded to 'A'.
    EXPECT_NE(lstrcmpi("\x82\x61", "\x82\x41"), 0);
    // The x after the pair still folds, so the comparison resumes at the right byte.
    EXPECT_EQ(lstrcmpi("\x82\x61x", "\x82\x61X"), 0);
}

TEST(Strings, CopyLengthAndConcatenate) {
    char buffer[16];
    lstrcpy(buffer, "KD");
    lstrcat(buffer, "-7310");
    EXPECT_STREQ(buffer, "KD-7310");
    EXPECT_EQ(lstrlen(buffer), 7);
    // A size of 4 leaves room for three bytes, but the third would be a lone lead byte, so two are
    // copied.
    lstrcpyn(buffer, "\x93\xfa\x96\x7b", 4);
    EXPECT_STREQ(buffer, "\x93\xfa") << "never half a character";
    EXPECT_TRUE(IsDBCSLeadByte(0x93));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
    EXPECT_FALSE(IsDBCSLeadByte(0xA5)) << "half-width katakana are single bytes";
}
