/*
 * The library's own state, kept in its single data segment for its whole
 * life: the three blocks shared with the host, the model's images, the
 * page counter and the device name.
 */
#ifndef DRIVER_CORE_LIBRARY_STATE_H
#define DRIVER_CORE_LIBRARY_STATE_H

#include "platform/types.h"
#include "scan_params.h"
#include "scanner_info.h"

struct LibraryState {
    HGLOBAL infoBlock;          /* ScannerInfo, shared with the host by handle */
    HGLOBAL defaultParamsBlock; /* always holds defaultParamsImage */
    HGLOBAL currentParamsBlock; /* what the next scan uses */
    HGLOBAL retainedPreview;    /* the last preview picture; outlives the setup dialog */
    HINSTANCE instance;         /* the instance the loader gave the library */
    HINSTANCE moduleInstance;   /* set once the window classes are registered */
    int16_t pageCounter;        /* page of the current run; 0 until a first GETIMAGE */
    char deviceName[64];
    BYTE infoImage[ScannerInfoSize];
    BYTE defaultParamsImage[ScanParamsSize];
};

extern LibraryState library;

/* The default heap size of a driver's data segment, and how much of its
   64 KB the static data and stack keep for themselves. */
enum { DriverHeapSize = 5120, DriverHeapReserve = 10240 };

#endif
