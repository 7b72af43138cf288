/*
 * The shapes of cursors as the screen shows them: the system cursors'
 * pictures and a module's cursor resources.
 */
#ifndef PLATFORM_USER_SYSTEM_CURSORS_H
#define PLATFORM_USER_SYSTEM_CURSORS_H

#include "../display/screen_feedback.h"
#include "platform/resources.h"

namespace platform {
namespace user {

// A system cursor by its IDC_ number; the arrow for a number that is none.
display::CursorShape systemCursorShape(WORD id);
display::CursorShape resourceCursorShape(const CursorResource& resource);
bool isSystemCursorId(WORD id);

}   // namespace user
}   // namespace platform

#endif
