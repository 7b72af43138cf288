/*
 * The message queue of the one task: sent messages call the window
 * procedure at once (through the WH_CALLWNDPROC hooks); posted messages
 * wait in the posted queue, input in the input queue, and WM_PAINT is made
 * up when nothing else matches and a window needs painting.  When both
 * queues are empty the scripted input (in tests) and then the host input
 * source are asked for more.
 */
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/testing/user.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

std::deque<MSG> postedQueue;
std::deque<MSG> inputQueue;
DWORD messageTime = 0;
POINT lastPoint{0, 0};

// WaitMessage returns once something arrived after the last look at the queue.
unsigned long arrivals = 0;
unsigned long arrivalsSeen = 0;
// The last look passed over a due timer (its range left WM_TIMER out): that
// timer is no news to wait for, or a loop that only takes the mouse would spin.
bool dueTimerPassedOver = false;

bool timerNews() { return anyTimerDue() && !dueTimerPassedOver; }

// The drag under way: keys queued after this message time are its.
bool dragging = false;
DWORD dragStartedAt = 0;

HostInputSource hostSource = nullptr;
void* hostContext = nullptr;

// Consecutive empty polls under tests before a busy-waiting loop counts as stuck.
DWORD idlePollLimit = 2000000;
DWORD idlePolls = 0;

bool inRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (!inRange(m.message, first, last)) return false;
    return hwnd == 0 || isDescendant(hwnd, m.hwnd);
}

bool takeFrom(std::deque<MSG>& queue, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matches(*it, hwnd, first, last)) continue;
        *msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// A look for a window to paint that found none holds until a shown window
// is invalidated or what is shown changes: a scan that sets the text of a
// hidden progress panel for every line would otherwise have every window
// looked at again each time the driver lets messages through.
unsigned long shownWindowChanges = 0;
unsigned long nothingToPaintSince = ~0ul;

// The first window that needs painting, parents before their children.
HWND windowToPaint(HWND hwnd) {
    if (nothingToPaintSince == shownWindowChanges) return 0;
    for (HWND h : liveWindows()) {
        Window* w = findWindow(h);
        if (w && w->needsPaint && !w->destroying && isShown(h) && (hwnd == 0 || isDescendant(hwnd, h))) return h;
    }
    if (hwnd == 0) nothingToPaintSince = shownWindowChanges;
    return 0;
}

bool takePaint(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!inRange(WM_PAINT, first, last)) return false;
    HWND target = windowToPaint(hwnd);
    if (!target) return false;
    *msg = MSG{target, WM_PAINT, 0, 0, messageTime, lastPoint};
    return true;
}

// Posted messages first, then input, then a timer that is due: what is
// queued now, before the script or the host is asked for more.
bool takeQueued(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    return takeFrom(postedQueue, msg, hwnd, first, last, remove) ||
           takeFrom(inputQueue, msg, hwnd, first, last, remove) || takeTimer(msg, hwnd, first, last, remove);
}

bool findMessage(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    if (takeQueued(msg, hwnd, first, last, remove)) return true;
    while (deliverNextScriptedInput())
        if (takeQueued(msg, hwnd, first, last, remove)) return true;
    if (hostSource && hostSource(hostContext, FALSE) && takeQueued(msg, hwnd, first, last, remove)) return true;
    return takePaint(msg, hwnd, first, last);
}

void countIdlePoll() {
    if (!testSwitchOn(PLATFORM_TEST_LOUD_IDLE) || hostSource) return;
    if (++idlePolls >= idlePollLimit) failNoInput("PeekMessage (polled in a loop with nothing left to arrive)");
}

}   // namespace

void postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int screenX, int screenY) {
    lastPoint = POINT{static_cast<int16_t>(screenX), static_cast<int16_t>(screenY)};
    inputQueue.push_back(MSG{hwnd, message, wParam, lParam, ++messageTime, lastPoint});
    markArrival();
}

void windowGone(HWND hwnd) {
    for (auto* queue : {&postedQueue, &inputQueue})
        for (auto it = queue->begin(); it != queue->end();) it = it->hwnd == hwnd ? queue->erase(it) : it + 1;
}

void markArrival() { ++arrivals; }

void shownWindowsChanged() { ++shownWindowChanges; }

void captureStarted() {
    dragging = leftButtonHeld();
    dragStartedAt = messageTime;
}

void captureEnded() {
    if (!dragging) return;
    dragging = false;
    for (auto it = inputQueue.begin(); it != inputQueue.end();) {
        bool key = it->message >= WM_KEYFIRST && it->message <= WM_KEYLAST;
        it = key && static_cast<int32_t>(it->time - dragStartedAt) > 0 ? inputQueue.erase(it) : it + 1;
    }
}

bool hostInputInstalled() { return hostSource != nullptr; }

LRESULT callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRef w = holdWindow(hwnd);
    if (!w || !w->proc) return 0;
    CWPSTRUCT call{lParam, wParam, message, hwnd};
    runHooks(WH_CALLWNDPROC, 0, 0, PointerToLParam(&call));
    if (!findWindow(hwnd)) return 0;
    return w->proc(hwnd, call.message, call.wParam, call.lParam);
}

void failNoInput(const char* waitingIn) {
    std::fprintf(stderr,
                 "platform: %s waits for input that neither the script nor a host input source will provide "
                 "(%zu posted and %zu input messages queued)\n",
                 waitingIn, postedQueue.size(), inputQueue.size());
    PlatformDumpWindows();
    std::fflush(stderr);
    std::abort();
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!findWindow(hwnd)) return 0;
    return callWindowProc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !findWindow(hwnd)) return FALSE;
    postedQueue.push_back(MSG{hwnd, message, wParam, lParam, ++messageTime, lastPoint});
    markArrival();
    return TRUE;
}

void PostQuitMessage(int16_t exitCode) { PostMessage(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    if (hwnd && !findWindow(hwnd)) return FALSE;
    bool removing = (remove & PM_REMOVE) != 0;
    bool found = findMessage(msg, hwnd, first, last, removing);
    arrivalsSeen = arrivals;
    dueTimerPassedOver = !found && anyTimerDue();
    if (!found) {
        countIdlePoll();
        return FALSE;
    }
    idlePolls = 0;
    runHooks(WH_GETMESSAGE, 0, static_cast<WPARAM>(removing), PointerToLParam(msg));
    return TRUE;
}

BOOL GetMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!PeekMessage(msg, hwnd, first, last, PM_REMOVE)) {
        if (hwnd && !findWindow(hwnd)) {
            *msg = MSG{};
            return FALSE;
        }
        WaitMessage();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

void WaitMessage(void) {
    if (arrivals != arrivalsSeen || scriptedInputPending() || timerNews()) return;
    while (hostSource) {
        if (hostSource(hostContext, TRUE) || timerNews()) return;
        if (testSwitchOn(PLATFORM_TEST_LOUD_IDLE)) break;
    }
    failNoInput("WaitMessage");
}

BOOL TranslateMessage(const MSG FAR* msg) {
    // Scripted and host typing arrives as WM_CHAR already; nothing to add.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LONG DispatchMessage(const MSG FAR* msg) {
    if (msg && callTimerProc(*msg)) return 0;
    if (!msg || !findWindow(msg->hwnd)) return 0;
    Window* w = findWindow(msg->hwnd);
    LONG result = w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
    // a window procedure that answers WM_PAINT without BeginPaint would be asked again forever
    if (msg->message == WM_PAINT && (w = findWindow(msg->hwnd)) != nullptr) {
        w->needsPaint = false;
        w->update = RECT{};
    }
    return result;
}

void SetHostInputSource(HostInputSource source, void* context) {
    hostSource = source;
    hostContext = context;
}

void PlatformSetIdlePollLimit(DWORD polls) { idlePollLimit = polls ? polls : 1; }

DWORD PlatformQueuedMessages(void) { return static_cast<DWORD>(postedQueue.size() + inputQueue.size()); }

void PlatformFlushMessages(void) {
    postedQueue.clear();
    inputQueue.clear();
}

}   // extern "C"
