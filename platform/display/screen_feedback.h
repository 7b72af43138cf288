/*
 * What the window system gives the screen to show and sound beside the
 * framebuffer: the cursor it shows now, with a serial number that moves on
 * each change so that a screen can redefine its pointer only then, and the
 * count of beeps the user is to hear.  The headless screen ignores them;
 * the live screen turns them into its window's pointer and the display's bell.
 */
#ifndef PLATFORM_DISPLAY_SCREEN_FEEDBACK_H
#define PLATFORM_DISPLAY_SCREEN_FEEDBACK_H

#include <cstdint>
#include <vector>

namespace platform {
namespace display {

// A monochrome cursor.  Rows top-down, 1 bit per pixel, most significant bit
// first, each row padded to 16 bits.  AND 1 / XOR 0 leaves the screen,
// AND 0 / XOR 0 is black, AND 0 / XOR 1 white, AND 1 / XOR 1 inverts.
struct CursorShape {
    int width, height, hotX, hotY;
    std::vector<uint8_t> andMask, xorMask;
};

unsigned cursorSerial();            // grows each time the shown cursor changes
CursorShape currentCursorShape();   // the cursor the window system shows now
unsigned audibleBellCount();        // grows on each MessageBeep that the user should hear

}   // namespace display
}   // namespace platform

#endif
