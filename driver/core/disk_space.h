/*
 * The free-space check before a page: an estimate of the scan file's size
 * (with room for the colour passes' intermediate data) against the free
 * space of the file system that will hold it.
 */
#ifndef DRIVER_CORE_DISK_SPACE_H
#define DRIVER_CORE_DISK_SPACE_H

#include "platform/types.h"

DWORD estimateFileSize(const BYTE* params);
/* True only when the free bytes are strictly more than needed. */
bool checkDiskSpace(LPCSTR path, DWORD needed);

#endif
