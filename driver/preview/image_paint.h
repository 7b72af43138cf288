/*
 * Drawing the preview picture: a packed bitmap copied unscaled to the
 * control's client origin, through a palette made from its colour table.
 */
#ifndef DRIVER_PREVIEW_IMAGE_PAINT_H
#define DRIVER_PREVIEW_IMAGE_PAINT_H

#include "platform.h"

void paintPreviewPicture(HDC dc, HGLOBAL picture);

#endif
