/*
 * Compiled resources of a module.  The resource compiler (tools/) turns a
 * module's UTF-8 resource script into one constant ResourceTable; every text
 * in it is already code page 932 bytes, zero-terminated.  The loader finds the
 * table through the module's descriptor; LoadString, the dialog manager and
 * LoadCursor read it.  Names are compared ignoring case.
 */
#ifndef PLATFORM_RESOURCES_H
#define PLATFORM_RESOURCES_H

#include "types.h"

PLATFORM_BEGIN_DECLS

typedef struct ResourceString {
    WORD id;
    WORD length;      /* bytes of text, without the terminating zero */
    const char* text; /* code page 932, zero-terminated */
} ResourceString;

/* One control of a dialog template, in dialog units. */
typedef struct DialogItemTemplate {
    const char* className; /* "button", "static", "edit", "combobox", "scrollbar", or a registered class */
    const char* text;      /* code page 932, zero-terminated; "" for none */
    DWORD style;           /* window and control style bits (WS_, BS_, SS_, ES_, CBS_, SBS_) */
    int16_t x, y, cx, cy;
    WORD id;
} DialogItemTemplate;

typedef struct DialogTemplate {
    const char* name; /* "ScanSetup", "Options", "Manual", "Scan" */
    DWORD style;
    int16_t x, y, cx, cy;
    const char* caption; /* code page 932; "" when the template has none */
    WORD itemCount;
    const DialogItemTemplate* items;
} DialogTemplate;

/* A monochrome cursor: AND and XOR masks, rows top-down, 1 bit per pixel,
   each row padded to a multiple of 2 bytes.  AND 1 / XOR 0 is transparent,
   AND 0 / XOR 0 black, AND 0 / XOR 1 white. */
typedef struct CursorResource {
    const char* name;
    WORD width, height;
    WORD hotX, hotY;
    const BYTE* andMask;
    const BYTE* xorMask;
} CursorResource;

typedef struct ResourceTable {
    WORD stringCount;
    const ResourceString* strings; /* ascending by id */
    WORD dialogCount;
    const DialogTemplate* dialogs;
    WORD cursorCount;
    const CursorResource* cursors;
} ResourceTable;

PLATFORM_END_DECLS

#endif
