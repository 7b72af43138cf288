/*
 * The parts of the live screen: the X connection and window it shows the
 * framebuffer in, the wait for input and the end of the program
 * (live_screen.cpp), the copy of the damaged parts of the framebuffer to the
 * window at the screen's scale (live_present.cpp), the window's events
 * turned into the platform's input (live_input.cpp), and the pointer's shape
 * and the bell (live_feedback.cpp).
 */
#ifndef PLATFORM_DISPLAY_LIVE_SCREEN_H
#define PLATFORM_DISPLAY_LIVE_SCREEN_H

#include <X11/Xlib.h>
#include <chrono>
#include <cstdint>
#include <vector>

#include "../internal/window_surface.h"
#include "platform/display.h"

namespace platform {
namespace live {

using Clock = std::chrono::steady_clock;

// While a loop polls without waiting, the window is repainted at most this
// often; a loop about to wait has finished drawing and is shown at once.
constexpr std::chrono::milliseconds PresentInterval{8};
// Once the program is to end, how often a waiting loop is told again.
constexpr std::chrono::milliseconds EndingRepeat{100};
// Two presses this close in time and place make a double click (the old platform's defaults).
constexpr unsigned long DoubleClickMilliseconds = 500;
constexpr int DoubleClickDistance = 2;

struct LiveScreen {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int scale = 1;             // window pixels per screen pixel, each way
    Atom deleteWindow = 0;     // WM_DELETE_WINDOW: the window manager's close button
    XImage* image = nullptr;   // the window's pixels in the visual's format; data is `imagePixels`
    std::vector<char> imagePixels;
    int width = 0, height = 0;         // of the framebuffer the image was made for
    std::vector<ScreenRect> exposed;   // window areas to send again, in screen pixels
    Clock::time_point lastPresent{};
    // The last pointer position, sent once a batch of events has been read.
    bool motionPending = false;
    int motionX = 0, motionY = 0;
    // The last press, for double clicks.
    unsigned lastButton = 0;
    unsigned long lastPressTime = 0;
    int lastPressX = 0, lastPressY = 0;
    // The end: the window closed from outside or the connection lost.
    bool ending = false;
    bool connectionLost = false;
    bool windowGone = false;
    Clock::time_point lastEndingCall{};
    PlatformLiveEndHandler endHandler = nullptr;
    void* endContext = nullptr;
    void (*idleHandler)(void*) = nullptr;
    void* idleContext = nullptr;
    // What the window shows of the platform's pointer and bell.
    unsigned cursorSerialShown = ~0u;   // none yet: the first look defines the pointer
    Cursor cursor = 0;
    bool bellsCounted = false;
    unsigned bellsRung = 0;
};

// ---- x11_client.cpp ----

// Loads X11's client library for the live screen's Xlib calls; false, with
// the reason on standard error, when it cannot be loaded.
bool loadX11Client();

// ---- live_screen.cpp ----

// Marks the program as ending (the window closed or the connection lost) and tells the host.
void beginEnding(LiveScreen& screen, bool connectionLost);
// True when X may be called: the connection stands and the window exists.
inline bool usable(const LiveScreen& screen) { return !screen.connectionLost && !screen.windowGone; }

// ---- live_present.cpp ----

// Makes the image match the framebuffer's size at the scale (resizing the
// window); false when X cannot make it.
bool prepareImage(LiveScreen& screen);
// Copies what changed in the framebuffer (and what the window lost) to the
// window: at once when `now`, else unless the last copy is younger than
// PresentInterval.
void present(LiveScreen& screen, bool now);
std::chrono::milliseconds untilNextPresent(const LiveScreen& screen);
void releaseImage(LiveScreen& screen);
// A window area (window pixels) to send again.
void exposeWindowArea(LiveScreen& screen, int x, int y, int width, int height);

// ---- live_input.cpp ----

// Reads every event waiting on the connection; true when any became input.
bool takeEvents(LiveScreen& screen);

// ---- live_feedback.cpp ----

// Shows the platform's current cursor and rings the bell for new beeps.
void updateFeedback(LiveScreen& screen);
void releaseFeedback(LiveScreen& screen);

}   // namespace live
}   // namespace platform

#endif
