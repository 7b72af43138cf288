/*
 * Starts the host on first use; later calls return the same instance.
 */
#include "user_fixture.h"

#include "dialog_templates.h"

HINSTANCE testHost() {
    static HINSTANCE host = 0;
    if (!host) {
        host = PlatformStartHost(4096);
        PlatformSetHostResources(&testResources);
    }
    return host;
}
