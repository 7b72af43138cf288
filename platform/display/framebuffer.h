/*
 * The screen's framebuffer: one 24-bit RGB image, rows top-down, that every
 * device context draws on and screenshots read.  The headless screen starts
 * at 800 x 600; resizeFramebuffer (window_surface.h) changes it and clears it.
 */
#ifndef PLATFORM_DISPLAY_FRAMEBUFFER_H
#define PLATFORM_DISPLAY_FRAMEBUFFER_H

#include <cstdint>

namespace platform {

int framebufferWidth();
int framebufferHeight();
// Address of pixel (x, y); the caller has checked the bounds.
inline uint8_t* framebufferPixelAt(uint8_t* pixels, int width, int x, int y) {
    return pixels + (static_cast<long>(y) * width + x) * 3;
}

}  // namespace platform

#endif
