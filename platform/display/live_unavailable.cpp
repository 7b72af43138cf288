/*
 * The live screen of a build made without X11: it never opens, and says why.
 */
#include <cstdio>

#include "platform/display.h"

extern "C" {

BOOL PlatformOpenLiveScreen(LPCSTR title) { return PlatformOpenLiveScreenScaled(title, 0); }

BOOL PlatformOpenLiveScreenScaled(LPCSTR, int16_t) {
    std::fprintf(stderr, "platform: live screen: this build has no X11 support, so only the headless screen exists\n");
    return FALSE;
}

void PlatformCloseLiveScreen(void) {}
int16_t PlatformLiveScreenScale(void) { return 0; }
void PlatformSetLiveScreenTitle(LPCSTR) {}
void PlatformSetLiveEndHandler(PlatformLiveEndHandler, void*) {}
BOOL PlatformLiveScreenEnding(void) { return FALSE; }
void PlatformSetLiveIdleHandler(void (*)(void*), void*) {}

}  // extern "C"
