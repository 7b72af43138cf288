/* The drawing layer's test-support calls (platform/testing/gdi.h). */
#include "device_context.h"
#include "gdi_objects.h"
#include "platform/testing/gdi.h"
#include "system_font.h"

extern "C" {

// Plain C entry points that pass straight through to the drawing layer's live counts and its
// choice of system font file.
DWORD PlatformLiveDeviceContexts(void) { return platform::gdi::liveDeviceContexts(); }
DWORD PlatformLiveGdiObjects(void) { return platform::gdi::liveCreatedObjects(); }
void PlatformSetSystemFontFile(LPCSTR path) { platform::gdi::useSystemFontFile(path); }

}   // extern "C"
