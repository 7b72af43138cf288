/*
 * DOS services (the INT 21h calls the drivers make), on the host's files and
 * on installed devices.  Files and devices share one DOS handle table; a
 * handle is never 0.
 *
 * Each service returns TRUE when DOS would clear the carry flag, and leaves
 * the register result in *result (AX, or DX for the device information);
 * on failure *result holds the DOS error code.
 */
#ifndef PLATFORM_DOS_H
#define PLATFORM_DOS_H

#include "types.h"

PLATFORM_BEGIN_DECLS

/* DOS error codes used here */
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_TOO_MANY_OPEN 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_INVALID_FUNCTION 1
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_READ_FAULT 30
#define DOSERR_WRITE_FAULT 29
#define DOSERR_SHARING_VIOLATION 32

/* Device information word (function 44h subfunction 00h) */
#define DEVINFO_ISDEV 0x0080 /* the handle is a device */
#define DEVINFO_RAW 0x0020   /* raw (binary) mode */
#define DEVINFO_EOF 0x0040

/* Function 3Dh: opens an installed device by its DOS name (never a file of
   that name); access 0 read, 1 write, 2 read and write. */
BOOL DosOpen(LPCSTR name, BYTE access, WORD* result);
/* Function 3Eh */
BOOL DosClose(WORD handle, WORD* result);
/* Function 3Fh: on a device, returns when the count is complete, or the
   transport times out or ends (a short count). */
BOOL DosRead(WORD handle, void* buffer, WORD count, WORD* result);
/* Function 40h: on a file a count of 0 sets the file's length at the current position. */
BOOL DosWrite(WORD handle, const void* buffer, WORD count, WORD* result);
/* Function 44h subfunctions 00h and 01h */
BOOL DosGetDeviceInfo(WORD handle, WORD* info);
BOOL DosSetDeviceInfo(WORD handle, WORD info, WORD* result);

/* Function 36h, by path: the figures of the file system that holds the path.
   Free bytes are availableClusters * sectorsPerCluster * bytesPerSector; the
   figures are chosen so that this product is the free space rounded down to
   whole clusters (bytesPerSector is 512). */
typedef struct DosFreeSpace {
    WORD sectorsPerCluster;
    WORD availableClusters;
    WORD bytesPerSector;
    WORD totalClusters;
} DosFreeSpace;
BOOL DosGetFreeSpace(LPCSTR path, DosFreeSpace* space);

/* Set a file's length (at the given offset), for an open file handle. */
BOOL DosSetFileLength(WORD handle, DWORD length, WORD* result);

/* ---- Installed devices -------------------------------------------------- */
/*
 * A host installs a device under a DOS name with a transport.  The transport
 * is opened when a DOS handle is opened on the device and closed with it.
 */
typedef struct DeviceTransport {
    void* context;
    /* TRUE when the peer could be reached */
    BOOL (*open)(void* context);
    void (*close)(void* context);
    /* bytes moved (possibly fewer than asked), or -1 for a failure */
    LONG (*read)(void* context, void* buffer, WORD count);
    LONG (*write)(void* context, const void* buffer, WORD count);
    /* switch raw mode; FALSE when the transport refuses */
    BOOL (*setRaw)(void* context, BOOL raw);
    /* release the context when the device is removed; may be NULL */
    void (*destroy)(void* context);
} DeviceTransport;

BOOL DosInstallDevice(LPCSTR name, const DeviceTransport* transport);
BOOL DosRemoveDevice(LPCSTR name);

/* Built-in transports, by address:
     "unix:PATH"   a stream socket to another process;
     "/dev/..." or any other path: a character device (a terminal is put into
                   the terminal's raw mode when raw mode is set, at 9600 baud
                   with RTS/CTS, and restored when closed and when the
                   process exits).
   DosInstallSerialDeviceAt names the terminal's line: its speed (a standard
   one, 1200 to 921600 baud) and flow control; 8 data bits, no parity and one
   stop bit always.
   The time-out of a device read or write, in milliseconds (default 5000). */
BOOL DosInstallDeviceAt(LPCSTR name, LPCSTR address);
BOOL DosInstallSerialDeviceAt(LPCSTR name, LPCSTR path, DWORD baud, BOOL rtscts);
void DosSetDeviceTimeout(DWORD milliseconds);
/* The time-out in force, for an in-process device that plays a slow link. */
DWORD DosGetDeviceTimeout(void);

PLATFORM_END_DECLS

#endif
