/*
 * What the live window gives back besides pixels: the bell for each beep
 * the program made since the last look.
 */
#include "live_screen.h"
#include "platform/testing/user.h"

namespace platform {
namespace live {

void updateFeedback(LiveScreen& screen) {
    unsigned beeps = static_cast<unsigned>(PlatformBeepCount());
    if (screen.cursorSerialShown == ~0u) {
        // Beeps from before the window opened were not the window's to ring.
        screen.bellsRung = beeps;
        screen.cursorSerialShown = 0;
    }
    for (; screen.bellsRung != beeps; ++screen.bellsRung) XBell(screen.display, 0);
}

void releaseFeedback(LiveScreen&) {}

}  // namespace live
}  // namespace platform
