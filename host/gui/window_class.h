/*
 * The host window's classes: registered once per instance, with the arrow
 * cursor and a system-colour background, as each of its windows needs.
 */
#ifndef HOST_GUI_WINDOW_CLASS_H
#define HOST_GUI_WINDOW_CLASS_H

#include "platform.h"

namespace host {
namespace gui {

// True when the class is there, already or now; `background` is a COLOR_ index.
bool registerWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, int background);

}   // namespace gui
}   // namespace host

#endif
