/*
 * The one public header of the platform: our stand-in for the old 16-bit
 * desktop platform's kernel, DOS, window and drawing services, with C linkage
 * and the old names, constants, widths and parameter packing.
 */
#ifndef PLATFORM_H
#define PLATFORM_H

#include "platform/automation.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/user.h"

#endif
