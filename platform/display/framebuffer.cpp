/*
 * Storage of the screen's framebuffer.  Allocated on first use so that a
 * process that never draws pays nothing; a new or resized framebuffer is black.
 */
#include "framebuffer.h"

#include <vector>

#include "../internal/window_surface.h"

namespace platform {
namespace {

constexpr int DefaultWidth = 800;
constexpr int DefaultHeight = 600;

struct Framebuffer {
    int width = DefaultWidth;
    int height = DefaultHeight;
    std::vector<uint8_t> pixels;
};

Framebuffer& framebuffer() {
    static Framebuffer screen;
    if (screen.pixels.empty()) screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height * 3, 0);
    return screen;
}

}  // namespace

int framebufferWidth() { return framebuffer().width; }
int framebufferHeight() { return framebuffer().height; }
uint8_t* framebufferPixels() { return framebuffer().pixels.data(); }

void resizeFramebuffer(int width, int height) {
    Framebuffer& screen = framebuffer();
    screen.width = width > 0 ? width : 1;
    screen.height = height > 0 ? height : 1;
    screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height * 3, 0);
}

}  // namespace platform
