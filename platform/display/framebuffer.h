/*
 * The screen's framebuffer: one 24-bit RGB image, rows top-down, that every
 * device context draws on and screenshots read.  The headless screen starts
 * at 800 x 600; resizeFramebuffer (window_surface.h) changes it and clears it.
 * Every write marks the rectangle it touched as damage for the live screen.
 */
#ifndef PLATFORM_DISPLAY_FRAMEBUFFER_H
#define PLATFORM_DISPLAY_FRAMEBUFFER_H

#include <cstdint>
#include <vector>

#include "../internal/window_surface.h"

namespace platform {

int framebufferWidth();
int framebufferHeight();
// Address of pixel (x, y); the caller has checked the bounds.
inline uint8_t* framebufferPixelAt(uint8_t* pixels, int width, int x, int y) {
    return pixels + (static_cast<long>(y) * width + x) * 3;
}

// Paints the whole framebuffer one colour (without making its pixels until
// they are drawn on or read).
void fillWholeFramebuffer(uint8_t red, uint8_t green, uint8_t blue);
// True while the whole framebuffer is that one colour with no pixels made.
bool framebufferAllOf(uint8_t red, uint8_t green, uint8_t blue);

// Damage: what was written since a viewer last took it, as a few rectangles
// (screen pixels, right and bottom exclusive, cut to the framebuffer), so
// that a viewer copies only what changed and knows without comparing pixels
// when nothing did.  Neighbouring writes grow one rectangle; beyond a few
// rectangles the two that fit best are merged.
void markFramebufferDamage(int left, int top, int right, int bottom);
// Moves the damage into `rects`; false when nothing was written.
bool takeFramebufferDamage(std::vector<ScreenRect>& rects);

}   // namespace platform

#endif
