/*
 * What the kernel offers the platform's other subsystems (not hosts or
 * modules).
 */
#ifndef PLATFORM_INTERNAL_KERNEL_INTERNAL_H
#define PLATFORM_INTERNAL_KERNEL_INTERNAL_H

#include "platform/types.h"

namespace platform {

// Called for a module that is being unloaded, after its WEP and before its
// code is unmapped: the window system destroys its windows and removes its
// classes there.  Observers run in the order they were added.
using ModuleUnloadObserver = void (*)(HINSTANCE instance);
void addModuleUnloadObserver(ModuleUnloadObserver observer);

}   // namespace platform

#endif
