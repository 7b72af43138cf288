/*
 * Frames and captions of top-level windows and dialogs.
 */
#include "user_internal.h"

namespace platform {
namespace user {

void paintWindowFrame(HWND hwnd) { (void)hwnd; }

}  // namespace user
}  // namespace platform
