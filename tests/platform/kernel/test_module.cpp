/*
 * A small module for the loader's tests: it counts its exit calls in a
 * word the test can read, and refuses its start when asked to.
 */
#include <stdlib.h>

#include "platform.h"

namespace {

int16_t exitCalls = 0;

BOOL start(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
    kdModuleDataSegment = dataSegment;
    if (getenv("KTEST_REFUSE") != NULL) return FALSE;
    return LocalInit(dataSegment, 0, heapSize);
}

}   // namespace

extern "C" {

EXPORT int16_t WEP(int16_t code) {
    exitCalls++;
    return 1;
}

EXPORT int16_t* EXITCOUNTER(void) { return &exitCalls; }

// A local block of this module, for the foreign-handle checks.
EXPORT HLOCAL MAKELOCAL(void) { return LocalAlloc(LHND, 16); }
EXPORT void FREELOCAL(HLOCAL block) { LocalFree(block); }
}

namespace {

const ModuleExport exports[] = {
    {1, "WEP", reinterpret_cast<FARPROC>(WEP)},
    {2, "EXITCOUNTER", reinterpret_cast<FARPROC>(EXITCOUNTER)},
    {3, "MAKELOCAL", reinterpret_cast<FARPROC>(MAKELOCAL)},
    {4, "FREELOCAL", reinterpret_cast<FARPROC>(FREELOCAL)},
};

const ResourceString strings[] = {
    {1, 5, "Hello"},
    {7, 6, "\x93\xfa\x96\x7b\x8c\xea"},
};

const ResourceTable resources = {2, strings, 0, nullptr, 0, nullptr};

}   // namespace

extern "C" EXPORT const ModuleDescriptor kdModuleDescriptor = {
    MODULE_DESCRIPTOR_VERSION, "KTEST", "loader test module", start, 4, exports, &resources, 2048, 0,
};
