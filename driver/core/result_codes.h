/*
 * Result codes: every fallible operation of the driver reports one, 0 for
 * success, and the first failure of a sequence is passed up unchanged to
 * the exported call that started it.
 */
#ifndef DRIVER_CORE_RESULT_CODES_H
#define DRIVER_CORE_RESULT_CODES_H

#include "platform/types.h"

typedef WORD ResultCode;

enum {
    ResultSuccess = 0,
    ResultInvalidParams = 1,  /* SETSCANNERPARMS: block rejected or block memory missing */
    ResultScannerRefused = 2, /* a reply other than ACK, a bad status lead, ESC f written short */
    ResultLinkFailure = 17,   /* fewer bytes moved on the device than required */
    ResultNoDevice = 33,      /* the scanner device cannot be opened */
    ResultNoRawMode = 34,     /* the device cannot be switched to raw mode */
    ResultFileCreate = 65,    /* the scan file cannot be created, opened or positioned at the start */
    ResultFileIo = 66,        /* writing, reading or positioning the scan file failed */
    ResultDiskFull = 69,      /* not enough free space for the estimated file */
    ResultFeederNotReady = 81,
    ResultTransparencyNotReady = 97,
    ResultPageBeyondCount = 113,
    ResultCancelled = 129,
    ResultNoDialog = 161,
    ResultNoMemory = 162
};

#endif
