/*
 * Hooks: chains of procedures, newest first, that see messages as they are
 * retrieved (WH_GETMESSAGE), sent (WH_CALLWNDPROC) or handled by a modal
 * loop (WH_MSGFILTER), so that a host can follow dialogs it does not own.
 * A hook passes the message on with CallNextHookEx.  A hook set with a
 * module's instance goes when that module is unloaded.
 */
#include <algorithm>
#include <vector>

#include "user_internal.h"

namespace platform {
namespace user {
namespace {

struct Hook {
    HHOOK handle;
    int16_t kind;
    HOOKPROC proc;
    HINSTANCE instance;   // the module whose code the procedure is; removed when it unloads
};

std::vector<Hook> hooks;   // newest first
HHOOK nextHandle = 0x4001;

LRESULT callFrom(size_t start, int16_t kind, int16_t code, WPARAM wParam, LPARAM lParam) {
    for (size_t i = start; i < hooks.size(); ++i)
        if (hooks[i].kind == kind) return hooks[i].proc(code, wParam, lParam);
    return 0;
}

}   // namespace

void removeHooksOfInstance(HINSTANCE instance) {
    if (!instance) return;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.instance == instance; }),
                hooks.end());
}

LRESULT runHooks(int16_t hookId, int16_t code, WPARAM wParam, LPARAM lParam) {
    return callFrom(0, hookId, code, wParam, lParam);
}

bool messageFilterTakes(MSG* msg, int16_t code) { return runHooks(WH_MSGFILTER, code, 0, PointerToLParam(msg)) != 0; }

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

HHOOK SetWindowsHookEx(int16_t hookId, HOOKPROC proc, HINSTANCE instance, HANDLE task) {
    (void)task;
    if (!proc ||
        (hookId != WH_MSGFILTER && hookId != WH_KEYBOARD && hookId != WH_GETMESSAGE && hookId != WH_CALLWNDPROC))
        return 0;
    HHOOK handle = nextHandle++;
    if (nextHandle == 0x7FFF) nextHandle = 0x4001;
    hooks.insert(hooks.begin(), Hook{handle, hookId, proc, instance});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int16_t code, WPARAM wParam, LPARAM lParam) {
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return 0;
    return callFrom(static_cast<size_t>(it - hooks.begin()) + 1, it->kind, code, wParam, lParam);
}

}   // extern "C"
