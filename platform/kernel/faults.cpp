/*
 * Failure injection: per kind, a number of calls that still succeed, then a
 * number that fail (-1: all later ones), and a count of calls made.
 */
#include "faults.h"

namespace {

struct FaultPlan {
    int skip = 0;
    int count = 0;
    long calls = 0;
};

FaultPlan plans[FAULT_COUNT];

bool validFault(PlatformFault fault) { return fault >= 0 && fault < FAULT_COUNT; }

}   // namespace

namespace platform {

bool injectedFailure(PlatformFault fault) {
    if (!validFault(fault)) return false;
    FaultPlan& plan = plans[fault];
    plan.calls++;
    if (plan.count == 0) return false;
    if (plan.skip > 0) {
        plan.skip--;
        return false;
    }
    if (plan.count > 0) plan.count--;
    return true;
}

}   // namespace platform

extern "C" {

void PlatformInjectFault(PlatformFault fault, int skip, int count) {
    if (!validFault(fault)) return;
    plans[fault].skip = skip < 0 ? 0 : skip;
    plans[fault].count = count;
}

void PlatformClearFaults(void) {
    for (FaultPlan& plan : plans) plan = FaultPlan{};
}

long PlatformFaultCalls(PlatformFault fault) { return validFault(fault) ? plans[fault].calls : 0; }
}
