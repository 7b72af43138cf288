/*
 * The HDRTRIM module: what the loader reads (descriptor, start routine,
 * exports WEP and FILECONVERT), and FILECONVERT turning the conversion's
 * progress into WM_COMMAND messages to the host's window.  The library keeps
 * no state between calls beyond its instance handle.
 */
#include "conversion.h"
#include "convert_messages.h"

extern "C" {
EXPORT int16_t WEP(int16_t exitCode);
EXPORT int16_t FILECONVERT(HWND window, LPCSTR source, LPCSTR destination);
}

namespace {

constexpr WORD HeapSize = 1024;   // the library allocates nothing locally
constexpr WORD HeapReserve = 0;

HINSTANCE libraryInstance = 0;

BOOL libraryStart(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
    kdModuleDataSegment = dataSegment;
    if (libraryInstance == 0) libraryInstance = instance;
    if (heapSize != 0 && LocalInit(dataSegment, 0, heapSize)) UnlockData(0);
    return libraryInstance != 0;
}

void sendProgress(void* window, int32_t percent) {
    SendMessage(*static_cast<HWND*>(window), WM_COMMAND, ConvertProgress, percent);
}

void sendDone(void* window) { SendMessage(*static_cast<HWND*>(window), WM_COMMAND, ConvertDone, 0); }

const ModuleExport exportTable[] = {
    {1, "WEP", reinterpret_cast<FARPROC>(WEP)},
    {2, "FILECONVERT", reinterpret_cast<FARPROC>(FILECONVERT)},
};

const ResourceTable noResources = {0, NULL, 0, NULL, 0, NULL};

}   // namespace

int16_t WEP(int16_t exitCode) { return 1; }

// Always 0: the interface has no other value.  Whether the file was written
// shows in ConvertDone having been sent.
int16_t FILECONVERT(HWND window, LPCSTR source, LPCSTR destination) {
    hdrtrim::ProgressSink sink{sendProgress, sendDone, &window};
    hdrtrim::convertScanFile(source, destination, sink);
    return 0;
}

extern "C" EXPORT const ModuleDescriptor kdModuleDescriptor = {
    MODULE_DESCRIPTOR_VERSION,
    "HDRTRIM",
    "HDRTRIM.DLL",
    libraryStart,
    sizeof exportTable / sizeof exportTable[0],
    exportTable,
    &noResources,
    HeapSize,
    HeapReserve,
};
