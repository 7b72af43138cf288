/*
 * Test support of the platform: failure injection, counts of live resources
 * (so a test can assert that a call left nothing behind), the headless
 * screen's scripted input and screenshots.  Not for production hosts.
 */
#ifndef PLATFORM_TESTING_H
#define PLATFORM_TESTING_H

#include "platform.h"
#include "platform/testing/gdi.h"
#include "platform/testing/kernel.h"
#include "platform/testing/user.h"

#endif
