/*
 * Decoding of code page 932 (Shift-JIS) text for display: each character
 * with its Unicode code point and its byte length, which is also its width
 * in half-width cells.
 */
#ifndef PLATFORM_GDI_CP932_H
#define PLATFORM_GDI_CP932_H

#include <cstdint>
#include <vector>

namespace platform {
namespace gdi {

constexpr uint32_t Undecodable = 0xFFFD;

struct DecodedChar {
    uint32_t codePoint;
    int bytes;   // 1 (half-width) or 2 (full-width)
};

std::vector<DecodedChar> decodeCp932(const char* text, int count);

}   // namespace gdi
}   // namespace platform

#endif
