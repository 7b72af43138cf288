/*
 * Counts of everything live that a call into a driver or the converter
 * must give back: DOS handles and devices, global and local blocks and
 * their locks, windows, device contexts and drawing objects.
 */
#ifndef TESTS_LIVE_COUNTS_H
#define TESTS_LIVE_COUNTS_H

#include <string>

#include "platform_testing.h"

struct LiveCounts {
    DWORD dosHandles, devices, globalBlocks, globalLocks, localBlocks, localLocks, windows, contexts, gdiObjects;

    static LiveCounts now() {
        return LiveCounts{PlatformOpenDosHandles(),  PlatformOpenDevices(),        PlatformLiveGlobalBlocks(),
                          PlatformHeldGlobalLocks(), PlatformLiveLocalBlocks(0),   PlatformHeldLocalLocks(0),
                          PlatformLiveWindows(),     PlatformLiveDeviceContexts(), PlatformLiveGdiObjects()};
    }

    // "" when equal, else what differs, "name before -> after" for each.
    std::string changesTo(const LiveCounts& later) const {
        std::string changes;
        auto compare = [&changes](const char* name, DWORD before, DWORD after) {
            if (before == after) return;
            changes += std::string(changes.empty() ? "" : ", ") + name + " " + std::to_string(before) + " -> " +
                       std::to_string(after);
        };
        compare("DOS handles", dosHandles, later.dosHandles);
        compare("open devices", devices, later.devices);
        compare("global blocks", globalBlocks, later.globalBlocks);
        compare("global locks", globalLocks, later.globalLocks);
        compare("local blocks", localBlocks, later.localBlocks);
        compare("local locks", localLocks, later.localLocks);
        compare("windows", windows, later.windows);
        compare("device contexts", contexts, later.contexts);
        compare("drawing objects", gdiObjects, later.gdiObjects);
        return changes;
    }
};

#endif
