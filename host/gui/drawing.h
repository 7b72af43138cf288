/*
 * The host window's own drawing, on the platform's calls: a filled
 * rectangle and a line of text in a system colour, as its menu bar, page
 * list and status line draw themselves.
 */
#ifndef HOST_GUI_DRAWING_H
#define HOST_GUI_DRAWING_H

#include <string>

#include "platform.h"

namespace host {
namespace gui {

void fillArea(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
// The text with its top left at (x, y), on what is already there.
void drawLabel(HDC dc, int x, int y, const std::string& text, COLORREF colour);
// The same within `width` pixels: a text wider than that is cut after its
// last whole character that leaves room for "...", which ends it.
void drawLabelWithin(HDC dc, int x, int y, int width, const std::string& text, COLORREF colour);

}   // namespace gui
}   // namespace host

#endif
