/*
 * Cursors: the system cursors (IDC_ values, instance 0) and cursors from a
 * module's resources.  Loading the same cursor twice gives the same handle;
 * a module's cursors go when the module is unloaded, and the arrow takes
 * over if one of them was showing.  The cursor shown is the last one set;
 * its shape and a serial of its changes are what the screen reads.
 */
#include <strings.h>

#include "../display/screen_feedback.h"
#include "../internal/handle_table.h"
#include "platform/kernel.h"
#include "platform/testing/user.h"
#include "system_cursors.h"
#include "user_internal.h"

namespace platform {
namespace user {
namespace {

struct Cursor {
    HINSTANCE instance = 0;
    WORD systemId = 0;   // IDC_ number for a system cursor
    const CursorResource* resource = nullptr;
};

HandleTable<Cursor, 8, 3>& cursorTable() {
    static HandleTable<Cursor, 8, 3> table(5);
    return table;
}

HCURSOR currentCursor = 0;
unsigned shownCursorSerial = 0;

void showCursor(HCURSOR cursor) {
    if (cursor == currentCursor) return;
    currentCursor = cursor;
    ++shownCursorSerial;
}

HCURSOR findOrAdd(const Cursor& wanted) {
    HCURSOR found = 0;
    cursorTable().forEach([&](uint16_t h, Cursor& c) {
        if (!found && c.instance == wanted.instance && c.systemId == wanted.systemId && c.resource == wanted.resource)
            found = h;
    });
    return found ? found : cursorTable().add(wanted);
}

}   // namespace

void forgetCursorsOfInstance(HINSTANCE instance) {
    if (!instance) return;
    for (uint16_t h : cursorTable().handles()) {
        Cursor* c = cursorTable().find(h);
        if (c && c->instance == instance) {
            if (currentCursor == h) showCursor(0);
            cursorTable().remove(h);
        }
    }
    if (!currentCursor) showCursor(LoadCursor(0, IDC_ARROW));
}

}   // namespace user

namespace display {

unsigned cursorSerial() { return user::shownCursorSerial; }

CursorShape currentCursorShape() {
    user::Cursor* c = user::cursorTable().find(user::currentCursor);
    if (!c) {
        CursorShape none{32, 32, 0, 0, std::vector<uint8_t>(128, 0xFF), std::vector<uint8_t>(128, 0x00)};
        return none;
    }
    if (c->resource) return user::resourceCursorShape(*c->resource);
    return user::systemCursorShape(c->systemId);
}

}   // namespace display
}   // namespace platform

using namespace platform::user;

extern "C" {

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name) return 0;
    Cursor wanted;
    if (instance == 0) {
        if (!IS_INTRESOURCE(name)) return 0;
        WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        if (!isSystemCursorId(id)) return 0;
        wanted.systemId = id;
    } else {
        const CursorResource* resource = FindCursorResource(instance, name);
        if (!resource) return 0;
        wanted.instance = instance;
        wanted.resource = resource;
    }
    return findOrAdd(wanted);
}

HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor && !cursorTable().find(cursor)) return currentCursor;   // a stale cursor changes nothing
    HCURSOR previous = currentCursor;
    showCursor(cursor);
    return previous;
}

HCURSOR GetCursor(void) { return currentCursor; }

BOOL PlatformDescribeCursor(HCURSOR cursor, WORD* systemId, LPCSTR* resourceName) {
    Cursor* c = cursorTable().find(cursor);
    if (systemId) *systemId = c ? c->systemId : 0;
    if (resourceName) *resourceName = c && c->resource ? c->resource->name : nullptr;
    return c ? TRUE : FALSE;
}

}   // extern "C"
