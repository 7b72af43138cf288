/*
 * Kernel services: memory handles, modules and resources, strings and files,
 * with the old platform's names, constants and widths.
 *
 * Handles are 16-bit values from handle tables (an index with a generation),
 * never 0; a stale, foreign or wrong-kind handle is detected and the call
 * returns its failure value without doing anything else.  Live handles at
 * most: global memory 4095, local memory 4095 (all modules together),
 * modules 63, DOS handles (files and devices together) 255.
 */
#ifndef PLATFORM_KERNEL_H
#define PLATFORM_KERNEL_H

#include "resources.h"
#include "types.h"

PLATFORM_BEGIN_DECLS

/* ---- Global memory ------------------------------------------------------ */

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes); /* 0 on failure; blocks are zero-filled only with GMEM_ZEROINIT */
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void FAR* GlobalLock(HGLOBAL mem);             /* NULL on failure */
BOOL GlobalUnlock(HGLOBAL mem);                /* nonzero while the block stays locked */
HGLOBAL GlobalFree(HGLOBAL mem);               /* 0 on success, the handle on failure */
DWORD GlobalSize(HGLOBAL mem);                 /* 0 for a bad handle */
UINT GlobalFlags(HGLOBAL mem);                 /* lock count in the low byte */
HGLOBAL GlobalHandle(const void FAR* pointer); /* the handle of a locked block, 0 if none */

/* ---- Local memory ------------------------------------------------------- */
/*
 * Each module owns a local heap, created by its start-up code with LocalInit.
 * It starts at the heap size the loader passes and grows on demand up to
 * 64 KB less the reserve the module declares in its descriptor.  It is a real
 * allocator: blocks do not move, so free space fragments and the largest
 * obtainable block can be smaller than the free total.
 *
 * The local calls reach their own module's heap through kdModuleDataSegment,
 * a hidden variable that every module (and the host) has a copy of; the
 * inline wrappers below pass it.  A local handle of another module's heap is
 * refused.
 */
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_LOCKCOUNT 0x00FF

/* The calling module's data segment: its instance handle once started. */
extern WORD kdModuleDataSegment __attribute__((visibility("hidden")));

BOOL LocalInit(WORD segment, UINT start, UINT end); /* heap of end - start bytes; FALSE when 0 or no memory */
HLOCAL LocalAllocIn(WORD segment, UINT flags, UINT bytes);
HLOCAL LocalReAllocIn(WORD segment, HLOCAL mem, UINT bytes, UINT flags);
void NEAR* LocalLockIn(WORD segment, HLOCAL mem);
BOOL LocalUnlockIn(WORD segment, HLOCAL mem);
HLOCAL LocalFreeIn(WORD segment, HLOCAL mem);
UINT LocalSizeIn(WORD segment, HLOCAL mem);
UINT LocalFlagsIn(WORD segment, HLOCAL mem);
UINT LocalCompactIn(WORD segment, UINT minFree); /* the largest free block the heap can give now, growth included */
void UnlockSegmentIn(WORD segment);

static inline HLOCAL LocalAlloc(UINT flags, UINT bytes) { return LocalAllocIn(kdModuleDataSegment, flags, bytes); }
static inline HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
    return LocalReAllocIn(kdModuleDataSegment, mem, bytes, flags);
}
static inline void NEAR* LocalLock(HLOCAL mem) { return LocalLockIn(kdModuleDataSegment, mem); }
static inline BOOL LocalUnlock(HLOCAL mem) { return LocalUnlockIn(kdModuleDataSegment, mem); }
static inline HLOCAL LocalFree(HLOCAL mem) { return LocalFreeIn(kdModuleDataSegment, mem); }
static inline UINT LocalSize(HLOCAL mem) { return LocalSizeIn(kdModuleDataSegment, mem); }
static inline UINT LocalFlags(HLOCAL mem) { return LocalFlagsIn(kdModuleDataSegment, mem); }
static inline UINT LocalCompact(UINT minFree) { return LocalCompactIn(kdModuleDataSegment, minFree); }
static inline void UnlockData(int dummy) {
    (void)dummy;
    UnlockSegmentIn(kdModuleDataSegment);
}

/* ---- Modules ------------------------------------------------------------ */
/*
 * A module (a driver or the converter) is NAME.so on the module path: the
 * host executable's ../lib, then the directories of SetModulePath or of the
 * environment variable KD_MODULE_PATH (colon-separated).  It exports one
 * descriptor symbol, kdModuleDescriptor, and its export list; a linker
 * version script hides everything else.
 */
typedef BOOL (*ModuleStartProc)(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);

typedef struct ModuleExport {
    WORD ordinal;
    const char* name;
    FARPROC proc;
} ModuleExport;

#define MODULE_DESCRIPTOR_VERSION 1
#define MODULE_DESCRIPTOR_SYMBOL "kdModuleDescriptor"

typedef struct ModuleDescriptor {
    DWORD version;           /* MODULE_DESCRIPTOR_VERSION */
    const char* name;        /* module name, e.g. "KD-7310" */
    const char* description; /* e.g. "KD-7310.DLL Ver1.11J" */
    ModuleStartProc start;   /* the start routine; returns 0 to refuse the load */
    WORD exportCount;
    const ModuleExport* exports;
    const ResourceTable* resources;
    WORD heapSize;    /* passed to the start routine (0 refuses the load) */
    WORD heapReserve; /* bytes of the 64 KB data segment the local heap may not use */
} ModuleDescriptor;

/* Error values of LoadLibrary, all below 32. */
#define LOADLIBRARY_OUT_OF_MEMORY 0
#define LOADLIBRARY_NOT_FOUND 2
#define LOADLIBRARY_BAD_MODULE 11
#define LOADLIBRARY_INIT_FAILED 20

HINSTANCE LoadLibrary(LPCSTR moduleName); /* a name only: "/" or ".." is refused; >= 32 on success */
void FreeLibrary(HINSTANCE instance);     /* calls WEP(0) and removes the module's classes on the last free */
FARPROC GetProcAddress(HINSTANCE instance, LPCSTR nameOrOrdinal); /* MAKEINTRESOURCE(ordinal) for an ordinal */
HMODULE GetModuleHandle(LPCSTR moduleName);
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
const ModuleDescriptor* GetModuleDescriptor(HINSTANCE instance);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
void SetModulePath(LPCSTR directories);

/* The host executable as a module of its own (name "HOST"), with a local heap
   of heapSize bytes; sets the host's kdModuleDataSegment.  Called once by a host
   before anything else; later calls return the same instance. */
HINSTANCE PlatformStartHostWith(WORD* dataSegmentSlot, WORD heapSize);
static inline HINSTANCE PlatformStartHost(WORD heapSize) {
    return PlatformStartHostWith(&kdModuleDataSegment, heapSize);
}
/* Resources of the host module (tests give their own templates this way). */
void PlatformSetHostResources(const ResourceTable* resources);

/* ---- Resources ---------------------------------------------------------- */

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax); /* bytes copied; 0 if absent */
const ResourceTable* GetModuleResources(HINSTANCE instance);
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);
const CursorResource* FindCursorResource(HINSTANCE instance, LPCSTR name);

/* ---- Strings (code page 932 aware where case matters) ------------------- */

int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b); /* ASCII letters folded; double-byte characters compared as they are */
BOOL IsDBCSLeadByte(BYTE b);

/* Formatting as the old platform's: %[-][0][width][l](d|i|u|x|X|s|c), %%.
   The output is bounded: wvsprintf writes at most WSPRINTF_LIMIT bytes
   including the terminating zero, wvsnprintf at most size. */
#define WSPRINTF_LIMIT 1024
int wvsnprintf(LPSTR out, int size, LPCSTR format, va_list args);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);
int wsprintf(LPSTR out, LPCSTR format, ...);

/* ---- Files -------------------------------------------------------------- */

#define OFS_MAXPATHNAME 128
typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define READ 0
#define WRITE 1
#define READ_WRITE 2

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

/* Paths are the host's own.  OF_CREATE truncates an existing file; OF_DELETE
   deletes and returns 1 (HFILE_ERROR on failure).  A file opened with
   OF_SHARE_EXCLUSIVE cannot be opened again until it is closed, and a file
   already open cannot be opened exclusively. */
HFILE OpenFile(LPCSTR path, OFSTRUCT FAR* info, UINT style);
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attributes);
UINT _lread(HFILE file, void FAR* buffer, UINT count);        /* (UINT)HFILE_ERROR on failure */
UINT _lwrite(HFILE file, const void FAR* buffer, UINT count); /* count 0 sets the length at the current position */
LONG _hread(HFILE file, void FAR* buffer, LONG count);
LONG _hwrite(HFILE file, const void FAR* buffer, LONG count);
LONG _llseek(HFILE file, LONG offset, int origin); /* -1 on failure */
HFILE _lclose(HFILE file);                         /* 0, or HFILE_ERROR */

PLATFORM_END_DECLS

#endif
