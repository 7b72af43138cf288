/*
 * Code page 932: single bytes are ASCII or half-width katakana (0xA1-0xDF);
 * a lead byte 0x81-0x9F or 0xE0-0xFC with a trail byte 0x40-0x7E or
 * 0x80-0xFC is one double-byte character, converted by iconv.  A lead byte
 * without a valid trail stands alone as an undecodable character, so a cut
 * string never swallows the byte after it.
 */
#include "cp932.h"

#include <iconv.h>

namespace platform {
namespace gdi {
namespace {

bool isLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

uint32_t decodeDoubleByte(uint8_t lead, uint8_t trail) {
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == iconv_t(-1)) return Undecodable;
    char in[2] = {char(lead), char(trail)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);   // reset the shift state
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 4) return Undecodable;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

uint32_t decodeSingleByte(uint8_t b) {
    if (b < 0x80) return b;
    if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);
    return Undecodable;
}

}   // namespace

std::vector<DecodedChar> decodeCp932(const char* text, int count) {
    std::vector<DecodedChar> chars;
    for (int i = 0; i < count;) {
        uint8_t b = uint8_t(text[i]);
        if (isLeadByte(b) && i + 1 < count && isTrailByte(uint8_t(text[i + 1]))) {
            chars.push_back(DecodedChar{decodeDoubleByte(b, uint8_t(text[i + 1])), 2});
            i += 2;
        } else {
            chars.push_back(DecodedChar{isLeadByte(b) ? Undecodable : decodeSingleByte(b), 1});
            i += 1;
        }
    }
    return chars;
}

}   // namespace gdi
}   // namespace platform
