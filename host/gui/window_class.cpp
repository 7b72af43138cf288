#include "window_class.h"

namespace host {
namespace gui {

bool registerWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, int background) {
    WNDCLASS c{};
    if (GetClassInfo(instance, name, &c)) return true;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hCursor = LoadCursor(0, IDC_ARROW);
    // The class brush is the colour index plus one, so that index 0 does not read as no brush.
    c.hbrBackground = static_cast<HBRUSH>(background + 1);
    c.lpszClassName = name;
    return RegisterClass(&c) != 0;
}

}   // namespace gui
}   // namespace host
