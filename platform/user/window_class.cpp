/*
 * The window-class table.  A class belongs to the module instance that
 * registered it; names compare ignoring case, so two modules loaded at once
 * may each register "Image".  The system classes (the standard controls and
 * the dialog class) belong to no module.  When a module is unloaded its
 * windows are destroyed and its classes removed.
 */
#include <strings.h>

#include <vector>

#include "../internal/handle_table.h"
#include "../internal/kernel_internal.h"
#include "platform/kernel.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

// Class atoms live in 0xC000..0xFFFF, as registered atoms did.
using ClassTable = HandleTable<std::shared_ptr<WindowClass>, 9, 2>;

ClassTable& classTable() {
    static ClassTable table(3);
    return table;
}

bool sameName(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

// Matches one owner only, with 0 meaning the system classes. The result points at the table's own
// entry, not at a copy, so it must not be used after that class is removed.
std::shared_ptr<WindowClass>* findExact(HINSTANCE instance, LPCSTR name) {
    std::shared_ptr<WindowClass>* found = nullptr;
    classTable().forEach([&](uint16_t, std::shared_ptr<WindowClass>& c) {
        if (!found && c->instance == instance && sameName(c->name, name)) found = &c;
    });
    return found;
}

// The order matters: the windows are destroyed while their classes are still registered, and the
// hooks go before the messages that destruction sends. System classes have instance 0 and stay.
void moduleUnloaded(HINSTANCE instance) {
    removeHooksOfInstance(instance);
    destroyWindowsOfInstance(instance);
    forgetCursorsOfInstance(instance);
    for (uint16_t atom : classTable().handles()) {
        std::shared_ptr<WindowClass>* c = classTable().find(atom);
        if (c && (*c)->instance == instance) classTable().remove(atom);
    }
}

// The names are copied into the entry and the description's pointers turned to those copies, so
// the caller's strings may go away after registration. The entry is allocated once and shared, so
// the pointers hold for as long as it lives.
ATOM addClass(const WNDCLASS& description, HINSTANCE owner) {
    auto entry = std::make_shared<WindowClass>();
    entry->description = description;
    entry->name = description.lpszClassName;
    if (description.lpszMenuName && !IS_INTRESOURCE(description.lpszMenuName))
        entry->menuName = description.lpszMenuName;
    entry->instance = owner;
    entry->description.hInstance = owner;
    entry->description.lpszClassName = entry->name.c_str();
    entry->description.lpszMenuName = entry->menuName.empty() ? nullptr : entry->menuName.c_str();
    return classTable().add(entry);
}

WNDCLASS systemClass(LPCSTR name, WNDPROC proc, int16_t background) {
    WNDCLASS c{};
    c.lpfnWndProc = proc;
    c.hCursor = LoadCursor(0, IDC_ARROW);
    // A class background is stored as a colour index plus one, which keeps index 0 apart from no
    // brush at all. backgroundBrush reads it the same way.
    c.hbrBackground = static_cast<HBRUSH>(background + 1);
    c.lpszClassName = name;
    return c;
}

}   // namespace

void ensureStarted() {
    static bool started = false;
    if (started) return;
    // Set before the work below, so that a call coming back here during startup returns at once
    // instead of registering everything twice.
    started = true;
    addModuleUnloadObserver(moduleUnloaded);
    // the screen starts as the bare desktop
    exposeScreenArea(ScreenRect{0, 0, screenWidth(), screenHeight()});
    addClass(systemClass("button", buttonProc, COLOR_BTNFACE), 0);
    addClass(systemClass("static", staticProc, COLOR_BTNFACE), 0);
    WNDCLASS edit = systemClass("edit", editProc, COLOR_WINDOW);
    edit.hCursor = LoadCursor(0, IDC_IBEAM);
    addClass(edit, 0);
    addClass(systemClass("combobox", comboBoxProc, COLOR_WINDOW), 0);
    addClass(systemClass("scrollbar", scrollBarProc, COLOR_SCROLLBAR), 0);
    WNDCLASS dialog = systemClass("#32770", dialogWindowProc, COLOR_BTNFACE);
    dialog.cbWndExtra = 30;   // DLGWINDOWEXTRA of the old platform
    addClass(dialog, 0);
}

const WindowClass* findClass(HINSTANCE instance, LPCSTR name) {
    ensureStarted();
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    // The module's own class wins, so a module may register its own "button" and its windows get
    // that one. Instance 0 goes straight to the system classes.
    std::shared_ptr<WindowClass>* own = instance ? findExact(instance, name) : nullptr;
    if (own) return own->get();
    std::shared_ptr<WindowClass>* system = findExact(0, name);
    return system ? system->get() : nullptr;
}

}   // namespace user
}   // namespace platform

using namespace platform::user;

extern "C" {

ATOM RegisterClass(const WNDCLASS FAR* wndClass) {
    ensureStarted();
    if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || IS_INTRESOURCE(wndClass->lpszClassName))
        return 0;
    if (wndClass->lpszClassName[0] == '\0' || wndClass->cbWndExtra < 0 || wndClass->cbClsExtra < 0) return 0;
    // Instance 0 is refused because it marks the system classes. A name may be taken once per
    // instance, ignoring case: "Image" and "IMAGE" clash within one module but not between two.
    if (!wndClass->hInstance || findExact(wndClass->hInstance, wndClass->lpszClassName)) return 0;
    return addClass(*wndClass, wndClass->hInstance);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    ensureStarted();
    if (!className || IS_INTRESOURCE(className) || !instance) return FALSE;
    std::shared_ptr<WindowClass>* c = findExact(instance, className);
    if (!c) return FALSE;
    // A class stays while one of its windows is alive. Each window carries a copy of its class, so
    // owner and name are compared rather than addresses.
    for (HWND hwnd : liveWindows()) {
        Window* w = findWindow(hwnd);
        if (w && w->windowClass.instance == instance && sameName(w->windowClass.name, className)) return FALSE;
    }
    uint16_t atom = 0;
    // The table removes by atom, but findExact gave only the entry's address, so a second pass
    // finds the atom that belongs to it.
    classTable().forEach([&](uint16_t h, std::shared_ptr<WindowClass>& e) {
        if (&e == c) atom = h;
    });
    return classTable().remove(atom) ? TRUE : FALSE;
}

// The search is the one CreateWindow makes, system classes included. On failure the caller's
// structure is left untouched. The returned strings belong to the class table and last only as
// long as the class does; the name is spelt as registered, so asking for "BUTTON" may give
// "button".
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS FAR* wndClass) {
    const WindowClass* c = findClass(instance, className);
    if (!c || !wndClass) return FALSE;
    *wndClass = c->description;
    wndClass->lpszClassName = c->name.c_str();
    wndClass->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    return TRUE;
}

}   // extern "C"
