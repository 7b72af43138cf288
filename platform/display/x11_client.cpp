/*
 * X11's client library, loaded when the first live screen opens rather than
 * with the platform: a process that never shows a window (kdscan scan, -V,
 * the tests of the headless screen) maps none of libX11 and the libraries
 * it brings.  Each Xlib call the live screen makes is defined here, for
 * the platform alone (hidden), and passes on to the loaded library's own.
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#pragma GCC visibility push(hidden)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "live_screen.h"

namespace platform {
namespace live {
namespace {

constexpr const char* LibraryName = "libX11.so.6";

void* library() {
    static void* loaded = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    return loaded;
}

// Only called once loadX11Client has found the library.
void* symbol(const char* name) {
    void* found = dlsym(library(), name);
    if (found == nullptr) {
        std::fprintf(stderr, "platform: live screen: %s lacks %s\n", LibraryName, name);
        std::abort();
    }
    return found;
}

}   // namespace

// The newest call the live screen makes (libX11 1.7): a library that has it
// has all the others.
constexpr const char* NewestCall = "XSetIOErrorExitHandler";

bool loadX11Client() {
    if (library() == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "platform: live screen: cannot load X11's client library: %s\n", why ? why : LibraryName);
        return false;
    }
    if (dlsym(library(), NewestCall) == nullptr) {
        std::fprintf(stderr, "platform: live screen: %s is older than 1.7 (it lacks %s)\n", LibraryName, NewestCall);
        return false;
    }
    return true;
}

}   // namespace live
}   // namespace platform

#define FORWARD(result, name, parameters, arguments)                                               \
    result name parameters {                                                                       \
        static const auto real = reinterpret_cast<decltype(&name)>(platform::live::symbol(#name)); \
        return real arguments;                                                                     \
    }

FORWARD(Display*, XOpenDisplay, (const char* a), (a))
FORWARD(int, XCloseDisplay, (Display * d), (d))
FORWARD(XErrorHandler, XSetErrorHandler, (XErrorHandler h), (h))
FORWARD(XIOErrorHandler, XSetIOErrorHandler, (XIOErrorHandler h), (h))
FORWARD(void, XSetIOErrorExitHandler, (Display * d, XIOErrorExitHandler h, void* c), (d, h, c))
FORWARD(int, XFlush, (Display * d), (d))
FORWARD(int, XPending, (Display * d), (d))
FORWARD(int, XNextEvent, (Display * d, XEvent* e), (d, e))
FORWARD(int, XFree, (void* p), (p))
FORWARD(Status, XMatchVisualInfo, (Display * d, int s, int depth, int c, XVisualInfo* v), (d, s, depth, c, v))
FORWARD(Colormap, XCreateColormap, (Display * d, Window w, Visual* v, int a), (d, w, v, a))
FORWARD(Window, XCreateWindow,
        (Display * d, Window p, int x, int y, unsigned int w, unsigned int h, unsigned int b, int depth, unsigned int c,
         Visual* v, unsigned long m, XSetWindowAttributes* a),
        (d, p, x, y, w, h, b, depth, c, v, m, a))
FORWARD(int, XDestroyWindow, (Display * d, Window w), (d, w))
FORWARD(int, XMapWindow, (Display * d, Window w), (d, w))
FORWARD(int, XResizeWindow, (Display * d, Window w, unsigned int width, unsigned int height), (d, w, width, height))
FORWARD(int, XStoreName, (Display * d, Window w, const char* n), (d, w, n))
FORWARD(Atom, XInternAtom, (Display * d, const char* n, Bool o), (d, n, o))
FORWARD(Status, XSetWMProtocols, (Display * d, Window w, Atom* p, int n), (d, w, p, n))
FORWARD(XSizeHints*, XAllocSizeHints, (void), ())
FORWARD(void, XSetWMNormalHints, (Display * d, Window w, XSizeHints* h), (d, w, h))
FORWARD(GC, XCreateGC, (Display * d, Drawable w, unsigned long m, XGCValues* v), (d, w, m, v))
FORWARD(int, XFreeGC, (Display * d, GC g), (d, g))
FORWARD(XImage*, XCreateImage,
        (Display * d, Visual* v, unsigned int depth, int f, int o, char* data, unsigned int w, unsigned int h, int pad,
         int line),
        (d, v, depth, f, o, data, w, h, pad, line))
FORWARD(int, XPutImage,
        (Display * d, Drawable w, GC g, XImage* i, int sx, int sy, int dx, int dy, unsigned int width,
         unsigned int height),
        (d, w, g, i, sx, sy, dx, dy, width, height))
FORWARD(Bool, XkbSetDetectableAutoRepeat, (Display * d, Bool on, Bool* supported), (d, on, supported))
FORWARD(KeySym, XLookupKeysym, (XKeyEvent * e, int i), (e, i))
FORWARD(int, XLookupString, (XKeyEvent * e, char* b, int n, KeySym* k, XComposeStatus* s), (e, b, n, k, s))
FORWARD(Pixmap, XCreateBitmapFromData,
        (Display * d, Drawable w, const char* data, unsigned int width, unsigned int height),
        (d, w, data, width, height))
FORWARD(int, XFreePixmap, (Display * d, Pixmap p), (d, p))
FORWARD(Cursor, XCreatePixmapCursor,
        (Display * d, Pixmap s, Pixmap m, XColor* f, XColor* b, unsigned int x, unsigned int y), (d, s, m, f, b, x, y))
FORWARD(int, XDefineCursor, (Display * d, Window w, Cursor c), (d, w, c))
FORWARD(int, XUndefineCursor, (Display * d, Window w), (d, w))
FORWARD(int, XFreeCursor, (Display * d, Cursor c), (d, c))
FORWARD(int, XBell, (Display * d, int p), (d, p))

#pragma GCC visibility pop
