/*
 * The live screen: an X window of the screen's size that shows the
 * framebuffer, and the host input source through which the message loops
 * keep it painted and take its events.  The platform has one task and no
 * threads, so everything happens when a loop finds its queue empty: copy the
 * framebuffer if it changed, read the X events, and, when the loop would
 * block, sleep on the connection for at most one repaint interval.
 */
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framebuffer.h"
#include "live_screen.h"
#include "platform/display.h"
#include "platform/user.h"

namespace platform {
namespace live {
namespace {

LiveScreen* openScreen = nullptr;

void waitForConnection(LiveScreen& screen) {
    auto timeout = std::max(untilNextPresent(screen), std::chrono::milliseconds{1});
    pollfd watch{ConnectionNumber(screen.display), POLLIN, 0};
    poll(&watch, 1, static_cast<int>(timeout.count()));
}

// PeekMessage, GetMessage and WaitMessage call this when the queue is empty.
BOOL liveInput(void* context, BOOL wait) {
    LiveScreen& screen = *static_cast<LiveScreen*>(context);
    presentIfDue(screen);
    if (takeEvents(screen)) return TRUE;
    if (!wait) return FALSE;
    // Nothing arrives in the queue while the loop waits but the user's input,
    // so the wait is on the connection; the time-out lets a change the loop
    // drew just before waiting reach the window once the interval allows.
    waitForConnection(screen);
    presentIfDue(screen);
    return takeEvents(screen) ? TRUE : FALSE;
}

bool createWindow(LiveScreen& screen, const char* title) {
    int number = DefaultScreen(screen.display);
    XVisualInfo info{};
    if (!XMatchVisualInfo(screen.display, number, 24, TrueColor, &info)) {
        std::fprintf(stderr, "platform: live screen: the display has no 24-bit true-colour visual\n");
        return false;
    }
    screen.visual = info.visual;
    screen.depth = info.depth;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(screen.display, RootWindow(screen.display, number), info.visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    screen.window = XCreateWindow(screen.display, RootWindow(screen.display, number), 0, 0,
                                  static_cast<unsigned>(framebufferWidth()), static_cast<unsigned>(framebufferHeight()),
                                  0, info.depth, InputOutput, info.visual,
                                  CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XStoreName(screen.display, screen.window, title ? title : "");
    // The screen has one size: a window manager should not offer to change it.
    XSizeHints* size = XAllocSizeHints();
    size->flags = PMinSize | PMaxSize;
    size->min_width = size->max_width = framebufferWidth();
    size->min_height = size->max_height = framebufferHeight();
    XSetWMNormalHints(screen.display, screen.window, size);
    XFree(size);
    screen.deleteWindow = XInternAtom(screen.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(screen.display, screen.window, &screen.deleteWindow, 1);
    screen.gc = XCreateGC(screen.display, screen.window, 0, nullptr);
    XMapWindow(screen.display, screen.window);
    XFlush(screen.display);
    return true;
}

void closeScreen(LiveScreen* screen) {
    if (!screen) return;
    releaseImage(*screen);
    if (screen->gc) XFreeGC(screen->display, screen->gc);
    if (screen->window) XDestroyWindow(screen->display, screen->window);
    if (screen->display) XCloseDisplay(screen->display);
    delete screen;
}

}  // namespace
}  // namespace live
}  // namespace platform

using namespace platform::live;

extern "C" {

BOOL PlatformOpenLiveScreen(LPCSTR title) {
    if (openScreen) return TRUE;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "platform: live screen: DISPLAY is not set, so there is no X display to show the screen on\n");
        return FALSE;
    }
    auto* screen = new LiveScreen;
    screen->display = XOpenDisplay(name);
    if (!screen->display) {
        std::fprintf(stderr, "platform: live screen: cannot open the X display %s\n", name);
        closeScreen(screen);
        return FALSE;
    }
    if (!createWindow(*screen, title) || !prepareImage(*screen)) {
        if (screen->window) std::fprintf(stderr, "platform: live screen: cannot make an image for the window\n");
        closeScreen(screen);
        return FALSE;
    }
    openScreen = screen;
    SetHostInputSource(liveInput, screen);
    return TRUE;
}

void PlatformCloseLiveScreen(void) {
    if (!openScreen) return;
    SetHostInputSource(nullptr, nullptr);
    closeScreen(openScreen);
    openScreen = nullptr;
}

}  // extern "C"
