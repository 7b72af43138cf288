/*
 * The switches a test harness sets through the automation interface: read
 * by the message queue and the clock, off in every program a person runs.
 */
#include "platform/automation.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

DWORD switches = 0;

}   // namespace

bool testSwitchOn(DWORD which) { return (switches & which) != 0; }

}   // namespace user
}   // namespace platform

extern "C" {

void PlatformSetTestSwitches(DWORD on) { platform::user::switches = on; }

DWORD PlatformTestSwitches(void) { return platform::user::switches; }

}   // extern "C"
