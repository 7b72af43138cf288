/*
 * The image types of a parameter block's DataType word, as the drivers name
 * them: the high byte is set for the colour types (full colour and the
 * palette reductions), the low byte gives the depth within each family.
 */
#ifndef HOST_OUTPUT_IMAGE_TYPES_H
#define HOST_OUTPUT_IMAGE_TYPES_H

#include <cstdint>

namespace host::output {

struct ImageType {
    static constexpr uint16_t Mono = 0x0001;         // 1 bit a pixel
    static constexpr uint16_t Grey4 = 0x0002;        // 4 levels
    static constexpr uint16_t Grey16 = 0x0004;       // 16 levels
    static constexpr uint16_t Grey256 = 0x0008;      // 256 levels
    static constexpr uint16_t Colours8 = 0x0101;     // 8 colours, a palette
    static constexpr uint16_t Colours64 = 0x0102;    // 64 colours, a palette
    static constexpr uint16_t Colours256 = 0x0104;   // 256 colours, a palette
    static constexpr uint16_t FullColour = 0x0108;   // 24 bits a pixel
    static constexpr uint16_t ColourBits = 0xFF00;   // set for every colour type
};

}   // namespace host::output

#endif
