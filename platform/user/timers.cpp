/*
 * Timers and the clock.  A timer is a deadline the message queue looks at
 * when it has no posted or input message: a due timer becomes one WM_TIMER
 * (never more than one waiting per timer, as on the old platform) and is
 * due again `elapse` milliseconds after it was taken.  The clock is the real
 * one, except where the test harness asks for a scripted clock and there is
 * no host input source: then only scripted waits move it, so that what a
 * test sees does not depend on how fast it runs.
 */
#include <chrono>
#include <vector>

#include "../display/timer_deadline.h"
#include "platform/automation.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

struct Timer {
    HWND hwnd = 0;
    WORD id = 0;
    DWORD elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
};

std::vector<Timer> timers;
DWORD scriptedTime = 0;
WORD nextWindowlessId = 1;
const auto started = std::chrono::steady_clock::now();

bool realTimeRuns() { return !testSwitchOn(PLATFORM_TEST_SCRIPTED_CLOCK) || hostInputInstalled(); }

// Deadlines compare by distance so that the 32-bit clock may wrap.
bool isDue(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

bool timerMatches(const Timer& t, HWND hwnd) { return hwnd == 0 || (t.hwnd && isDescendant(hwnd, t.hwnd)); }

}   // namespace

DWORD clockNow() {
    DWORD now = scriptedTime;
    if (realTimeRuns()) {
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        now += static_cast<DWORD>(elapsed.count());
    }
    return now;
}

void letTimePass(DWORD milliseconds) {
    scriptedTime += milliseconds;
    markArrival();
}

bool nextTimerDeadline(DWORD after, DWORD* deadline) {
    bool any = false;
    for (const Timer& t : timers) {
        if (isDue(t.due, after)) continue;
        if (!any || static_cast<int32_t>(t.due - *deadline) < 0) *deadline = t.due;
        any = true;
    }
    return any;
}

bool takeTimer(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    if (!(first == 0 && last == 0) && !(WM_TIMER >= first && WM_TIMER <= last)) return false;
    DWORD now = clockNow();
    for (Timer& t : timers) {
        if (!timerMatches(t, hwnd) || !isDue(t.due, now)) continue;
        *msg = MSG{t.hwnd, WM_TIMER, t.id, 0, now, POINT{0, 0}};
        if (remove) t.due = now + t.elapse;
        return true;
    }
    return false;
}

bool anyTimerDue() {
    DWORD now = clockNow();
    for (const Timer& t : timers)
        if (isDue(t.due, now)) return true;
    return false;
}

bool callTimerProc(const MSG& msg) {
    if (msg.message != WM_TIMER) return false;
    for (const Timer& t : timers) {
        if (t.hwnd != msg.hwnd || t.id != msg.wParam || !t.proc) continue;
        TIMERPROC proc = t.proc;
        proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return true;
    }
    return false;
}

void forgetTimersOf(HWND hwnd) {
    for (auto it = timers.begin(); it != timers.end();) it = it->hwnd == hwnd ? timers.erase(it) : it + 1;
}

}   // namespace user

int display::millisecondsUntilNextTimer() {
    using namespace user;
    if (timers.empty()) return -1;
    if (anyTimerDue()) return 0;
    DWORD now = clockNow(), deadline = 0;
    return nextTimerDeadline(now, &deadline) ? static_cast<int>(deadline - now) : -1;
}

}   // namespace platform

using namespace platform::user;

extern "C" {

WORD SetTimer(HWND hwnd, WORD id, WORD elapse, TIMERPROC proc) {
    if (hwnd && !findWindow(hwnd)) return 0;
    if (!hwnd) {
        if (!proc) return 0;
        id = nextWindowlessId++;
        if (nextWindowlessId == 0) nextWindowlessId = 1;
    }
    DWORD interval = elapse ? elapse : 1;
    for (Timer& t : timers) {
        if (t.hwnd != hwnd || t.id != id) continue;
        t.elapse = interval;
        t.proc = proc;
        t.due = clockNow() + interval;
        return hwnd ? TRUE : id;
    }
    timers.push_back(Timer{hwnd, id, interval, proc, clockNow() + interval});
    return hwnd ? TRUE : id;
}

BOOL KillTimer(HWND hwnd, WORD id) {
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->hwnd != hwnd || it->id != id) continue;
        timers.erase(it);
        return TRUE;
    }
    return FALSE;
}

DWORD GetTickCount(void) { return clockNow(); }

}   // extern "C"
