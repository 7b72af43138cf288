/* The stock default palette: the twenty static colours of the old platform. */
#ifndef PLATFORM_GDI_DEFAULT_PALETTE_H
#define PLATFORM_GDI_DEFAULT_PALETTE_H

#include <vector>

#include "platform/gdi.h"

namespace platform {
namespace gdi {

std::vector<PALETTEENTRY> defaultPaletteEntries();

}   // namespace gdi
}   // namespace platform

#endif
