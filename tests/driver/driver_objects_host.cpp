/* The library's objects on the test's host: its resources and instance. */
#include "core/library_state.h"
#include "driver_fixture.h"

void useDriverObjects(HINSTANCE host) {
    PlatformSetHostResources(&kdModuleResources);
    library.instance = host;
}
