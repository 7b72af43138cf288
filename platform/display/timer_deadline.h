/*
 * How long a screen that waits for outside input may sleep: the window
 * system's next timer (a held scroll arrow's repeat, a program's SetTimer)
 * falls due then, and the wait must end by that time for it to fire.
 */
#ifndef PLATFORM_DISPLAY_TIMER_DEADLINE_H
#define PLATFORM_DISPLAY_TIMER_DEADLINE_H

namespace platform {
namespace display {

// Milliseconds until the next timer is due: 0 when one is due now, -1 when there is none.
int millisecondsUntilNextTimer();

}   // namespace display
}   // namespace platform

#endif
