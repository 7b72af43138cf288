/*
 * Mask building from the script's picture rows ('#' black, '.' white,
 * ' ' transparent).
 */
#include "cursor_masks.h"

namespace kdrc {

// Walks each row a byte at a time and appends one AND and one XOR byte per step, so both masks end
// up with rowBytes times the number of rows. The first row sets the width for all.
CursorMasks buildCursorMasks(const CursorResource& cursor) {
    CursorMasks masks;
    size_t width = cursor.rows.empty() ? 0 : cursor.rows.front().size();
    // Rounds up to 16-bit words: 18 pixels give 33 / 16 * 2 = 4 bytes.
    masks.rowBytes = (width + 15) / 16 * 2;
    for (const std::string& row : cursor.rows) {
        for (size_t byte = 0; byte < masks.rowBytes; ++byte) {
            uint8_t andBits = 0;
            uint8_t xorBits = 0;
            for (size_t bit = 0; bit < 8; ++bit) {
                size_t x = byte * 8 + bit;
                char pixel = x < row.size() ? row[x] : ' ';
                uint8_t mask = static_cast<uint8_t>(0x80u >> bit);
                if (pixel == ' ') andBits |= mask;
                if (pixel == '.') xorBits |= mask;
            }
            masks.andMask.push_back(andBits);
            masks.xorMask.push_back(xorBits);
        }
    }
    return masks;
}

}   // namespace kdrc
