/*
 * The live screen of a build made without X11: it never opens, and says why.
 */
#include <cstdio>

#include "platform/display.h"

extern "C" {

BOOL PlatformOpenLiveScreen(LPCSTR) {
    std::fprintf(stderr, "platform: live screen: this build has no X11 support, so only the headless screen exists\n");
    return FALSE;
}

void PlatformCloseLiveScreen(void) {}

}  // extern "C"
