/*
 * The parts of the live screen: the X connection and window it shows the
 * framebuffer in (live_screen.cpp), the copy of the framebuffer to the window
 * (live_present.cpp) and the window's events turned into the platform's
 * input (live_input.cpp).
 */
#ifndef PLATFORM_DISPLAY_LIVE_SCREEN_H
#define PLATFORM_DISPLAY_LIVE_SCREEN_H

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {
namespace live {

using Clock = std::chrono::steady_clock;

// At most this often the window is repainted, however often the framebuffer changes.
constexpr std::chrono::milliseconds PresentInterval{33};

struct LiveScreen {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Atom deleteWindow = 0;                 // WM_DELETE_WINDOW: the window manager's close button
    XImage* image = nullptr;               // pixels in the visual's format; data is `imagePixels`
    std::vector<char> imagePixels;
    int width = 0, height = 0;             // of the image and the window
    std::vector<uint8_t> shown;            // the framebuffer as last copied to the window
    bool exposed = false;                  // the window lost pixels and needs a full copy
    Clock::time_point lastPresent{};
    // The last pointer position, sent once a batch of events has been read.
    bool motionPending = false;
    int motionX = 0, motionY = 0;
};

// ---- live_present.cpp ----

// Makes the image match the framebuffer's size (resizing the window); false when X cannot make it.
bool prepareImage(LiveScreen& screen);
// Copies the framebuffer to the window when it changed or the window was
// exposed, unless the last copy is younger than PresentInterval.
void presentIfDue(LiveScreen& screen);
// How long until presentIfDue would copy a change; zero when it is due now.
std::chrono::milliseconds untilNextPresent(const LiveScreen& screen);
void releaseImage(LiveScreen& screen);

// ---- live_input.cpp ----

// Reads every event waiting on the connection; true when any became input.
bool takeEvents(LiveScreen& screen);

}  // namespace live
}  // namespace platform

#endif
