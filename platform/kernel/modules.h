/*
 * The module table, shared by the loader and the resource calls.
 */
#ifndef PLATFORM_KERNEL_MODULES_H
#define PLATFORM_KERNEL_MODULES_H

#include <string>

#include "platform/kernel.h"

namespace platform {

struct Module {
    std::string name;
    std::string path;
    void* library = nullptr;   // dlopen handle; null for the host
    const ModuleDescriptor* descriptor = nullptr;
    const ResourceTable* resources = nullptr;
    int references = 0;
};

// The module of an instance (0 stands for the host), or nullptr.
Module* findModule(HINSTANCE instance);

}   // namespace platform

#endif
