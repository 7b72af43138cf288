/*
 * Failure injection of the kernel and DOS services: each service asks
 * injectedFailure() before it does its work, which also counts the call.
 */
#ifndef PLATFORM_KERNEL_FAULTS_H
#define PLATFORM_KERNEL_FAULTS_H

#include "platform/testing/kernel.h"

namespace platform {

// True when this call of that kind must fail.
bool injectedFailure(PlatformFault fault);

}   // namespace platform

#endif
