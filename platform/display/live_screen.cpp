/*
 * The live screen: an X window of the screen's size times its scale that
 * shows the framebuffer, and the host input source through which the message
 * loops keep it painted and take its events.  The platform has one task and
 * no threads, so everything happens when a loop finds its queue empty: copy
 * what was drawn, read the X events, and, when the loop would block, sleep on
 * the connection until an event arrives.  Nothing is drawn while a loop
 * sleeps, so the sleep needs no time-out, except once the program is ending.
 *
 * The window closed from outside or the connection lost ends the program:
 * the host's end handler (or Escape) is given to every loop that waits from
 * then on.  Xlib's own handlers would end the process at once on a lost
 * connection, or on an error about the destroyed window; they are replaced.
 */
#include "live_screen.h"

#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framebuffer.h"
#include "platform/automation.h"
#include "platform/user.h"

namespace platform {
namespace live {
namespace {

constexpr int MaxScale = 8;
constexpr double OrdinaryDotsPerInch = 96.0;

LiveScreen* openScreen = nullptr;
XErrorHandler previousErrorHandler = nullptr;

void endByEscape(void*, BOOL) { PlatformScriptKey(VK_ESCAPE, FALSE); }

void tellHost(LiveScreen& screen) {
    screen.lastEndingCall = Clock::now();
    if (screen.endHandler)
        screen.endHandler(screen.endContext, screen.connectionLost ? TRUE : FALSE);
    else
        endByEscape(nullptr, FALSE);
}

// The connection is gone: Xlib calls this instead of ending the process, and
// from then on the live screen calls nothing of X.
void connectionLostExit(Display*, void*) {
    if (!openScreen || openScreen->connectionLost) return;
    std::fprintf(stderr, "platform: live screen: the connection to the X display was lost\n");
    beginEnding(*openScreen, true);
}

// Xlib's own report of a lost connection; ours is above.
int quietIOError(Display*) { return 0; }

// Errors about the window destroyed from outside are expected on the way out.
int ignoreWindowErrors(Display* display, XErrorEvent* error) {
    if (openScreen && openScreen->windowGone) return 0;
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// How long a waiting loop may sleep: until an event, or, once the program
// is ending, until the host is to be told again.
int waitTimeout(const LiveScreen& screen) {
    if (!screen.ending) return -1;
    auto left =
        EndingRepeat - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - screen.lastEndingCall);
    return static_cast<int>(std::max<long>(left.count(), 0));
}

bool endingCallDue(const LiveScreen& screen) { return screen.ending && waitTimeout(screen) == 0; }

void sleepUntilEventOrDue(LiveScreen& screen) {
    if (!usable(screen)) {
        poll(nullptr, 0, waitTimeout(screen));
        return;
    }
    XFlush(screen.display);
    if (XPending(screen.display) > 0 || !usable(screen)) return;
    pollfd watch{ConnectionNumber(screen.display), POLLIN, 0};
    poll(&watch, 1, waitTimeout(screen));
}

// PeekMessage, GetMessage and WaitMessage call this when the queue is empty.
BOOL liveInput(void* context, BOOL wait) {
    LiveScreen& screen = *static_cast<LiveScreen*>(context);
    if (usable(screen)) {
        present(screen, wait != 0);
        updateFeedback(screen);
        if (takeEvents(screen)) return TRUE;
    }
    if (!wait) return FALSE;
    if (!screen.ending && screen.idleHandler) {
        screen.idleHandler(screen.idleContext);
        if (PlatformQueuedMessages() > 0 || PlatformScriptPending() > 0) return TRUE;
    }
    if (!endingCallDue(screen)) sleepUntilEventOrDue(screen);
    if (usable(screen) && takeEvents(screen)) return TRUE;
    if (endingCallDue(screen)) {
        tellHost(screen);
        return TRUE;
    }
    return FALSE;
}

// The largest scale up to `wanted` at which the window fits the display whole.
int fittingScale(Display* display, int wanted) {
    const int number = DefaultScreen(display);
    int scale = std::clamp(wanted, 1, MaxScale);
    while (scale > 1 && (framebufferWidth() * scale > DisplayWidth(display, number) ||
                         framebufferHeight() * scale > DisplayHeight(display, number)))
        --scale;
    return scale;
}

int scaleFromDensity(Display* display) {
    int number = DefaultScreen(display);
    int millimetres = DisplayWidthMM(display, number);
    if (millimetres <= 0) return 1;
    double dotsPerInch = DisplayWidth(display, number) * 25.4 / millimetres;
    return fittingScale(display, static_cast<int>(std::lround(dotsPerInch / OrdinaryDotsPerInch)));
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
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask;
    screen.window = XCreateWindow(screen.display, RootWindow(screen.display, number), 0, 0,
                                  static_cast<unsigned>(framebufferWidth() * screen.scale),
                                  static_cast<unsigned>(framebufferHeight() * screen.scale), 0, info.depth, InputOutput,
                                  info.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XStoreName(screen.display, screen.window, title ? title : "");
    screen.deleteWindow = XInternAtom(screen.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(screen.display, screen.window, &screen.deleteWindow, 1);
    screen.gc = XCreateGC(screen.display, screen.window, 0, nullptr);
    // A held key repeats as presses without releases in between, as the old platform's keyboard did.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(screen.display, True, &detectable);
    XMapWindow(screen.display, screen.window);
    XFlush(screen.display);
    return true;
}

void closeScreen(LiveScreen* screen) {
    if (!screen) return;
    if (screen->display) {
        // After a lost connection Xlib sends nothing more (its calls return at
        // once), but the display's memory is still to be freed.
        if (!screen->connectionLost) releaseFeedback(*screen);
        releaseImage(*screen);
        if (screen->gc) XFreeGC(screen->display, screen->gc);
        if (screen->window && !screen->windowGone && !screen->connectionLost)
            XDestroyWindow(screen->display, screen->window);
        XCloseDisplay(screen->display);
    }
    XSetErrorHandler(previousErrorHandler);
    delete screen;
}

}   // namespace

void beginEnding(LiveScreen& screen, bool connectionLost) {
    if (connectionLost) screen.connectionLost = true;
    if (screen.ending) return;
    screen.ending = true;
    tellHost(screen);
}

}   // namespace live
}   // namespace platform

using namespace platform::live;

extern "C" {

BOOL PlatformOpenLiveScreen(LPCSTR title) { return PlatformOpenLiveScreenScaled(title, 0); }

BOOL PlatformOpenLiveScreenScaled(LPCSTR title, int16_t scale) {
    if (openScreen) return TRUE;
    if (scale < 0 || scale > MaxScale) {
        std::fprintf(stderr, "platform: live screen: the scale must be 1 to %d (0: from the display)\n", MaxScale);
        return FALSE;
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr,
                     "platform: live screen: DISPLAY is not set, so there is no X display to show the screen on\n");
        return FALSE;
    }
    if (!loadX11Client()) return FALSE;
    auto* screen = new LiveScreen;
    screen->display = XOpenDisplay(name);
    if (!screen->display) {
        std::fprintf(stderr, "platform: live screen: cannot open the X display %s\n", name);
        delete screen;
        return FALSE;
    }
    previousErrorHandler = XSetErrorHandler(ignoreWindowErrors);
    XSetIOErrorHandler(quietIOError);
    XSetIOErrorExitHandler(screen->display, connectionLostExit, nullptr);
    screen->scale = scale ? fittingScale(screen->display, scale) : scaleFromDensity(screen->display);
    if (scale && screen->scale != scale) {
        const int number = DefaultScreen(screen->display);
        std::fprintf(stderr,
                     "platform: live screen: at scale %d the window would be %d x %d, larger than the %d x %d "
                     "display; it is shown at scale %d\n",
                     scale, platform::framebufferWidth() * scale, platform::framebufferHeight() * scale,
                     DisplayWidth(screen->display, number), DisplayHeight(screen->display, number), screen->scale);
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
    LiveScreen* screen = openScreen;
    openScreen = nullptr;
    closeScreen(screen);
}

int16_t PlatformLiveScreenScale(void) { return openScreen ? static_cast<int16_t>(openScreen->scale) : 0; }

void PlatformSetLiveScreenTitle(LPCSTR title) {
    if (!openScreen || !usable(*openScreen)) return;
    XStoreName(openScreen->display, openScreen->window, title ? title : "");
    XFlush(openScreen->display);
}

void PlatformSetLiveEndHandler(PlatformLiveEndHandler handler, void* context) {
    if (!openScreen) return;
    openScreen->endHandler = handler;
    openScreen->endContext = context;
}

BOOL PlatformLiveScreenEnding(void) { return openScreen && openScreen->ending ? TRUE : FALSE; }

void PlatformSetLiveIdleHandler(void (*handler)(void* context), void* context) {
    if (!openScreen) return;
    openScreen->idleHandler = handler;
    openScreen->idleContext = context;
}

}   // extern "C"
