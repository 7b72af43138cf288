/*
 * Drawing layer: device contexts, pens, brushes, palettes, lines and
 * rectangles, pattern inversion, device-independent bitmaps and text, onto
 * one 24-bit RGB framebuffer, with the old platform's names and semantics.
 */
#ifndef PLATFORM_GDI_H
#define PLATFORM_GDI_H

#include "types.h"

PLATFORM_BEGIN_DECLS

#define CLR_INVALID 0xFFFFFFFFL
/* a colour given as an entry of the context's selected palette */
#define PALETTEINDEX(i) ((COLORREF)(0x01000000L | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000L | RGB(r, g, b))

/* stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15
HGDIOBJ GetStockObject(int16_t object);

#define PS_SOLID 0
#define PS_NULL 5
HPEN CreatePen(int16_t style, int16_t width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

/* drawing */
/* Pen outline, brush inside; right and bottom exclusive. */
BOOL Rectangle(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
/* The ellipse inscribed in the box: one-pixel pen outline, brush inside. */
BOOL Ellipse(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
/* Lines through the points; the last point is not drawn; the current position stays. */
BOOL Polyline(HDC dc, const POINT FAR* points, int16_t count);
DWORD MoveTo(HDC dc, int16_t x, int16_t y);
BOOL LineTo(HDC dc, int16_t x, int16_t y);
/* The brush may also be a system colour index + 1 (COLOR_WINDOW + 1), as a
   class background is given. */
int16_t FillRect(HDC dc, const RECT FAR* rect, HBRUSH brush);

/* Narrows what the context may draw on to its present clip and the rectangle
   (logical coordinates, right and bottom exclusive).  Returns NULLREGION when
   nothing is left, SIMPLEREGION otherwise, 0 for a bad context. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
int16_t IntersectClipRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);

#define BLACKNESS 0x00000042L
#define DSTINVERT 0x00550009L
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define WHITENESS 0x00FF0062L
BOOL PatBlt(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);

#define TRANSPARENT 1
#define OPAQUE 2
int16_t SetBkMode(HDC dc, int16_t mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int16_t GetBkMode(HDC dc);
COLORREF GetBkColor(HDC dc);
COLORREF GetTextColor(HDC dc);
/* The current position of MoveTo/LineTo: x in the low word, y in the high word. */
DWORD GetCurrentPosition(HDC dc);
/* (x, y) is the top-left corner of the text; text is code page 932. */
BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count);
/* Width (low word) and height (high word) of the text in the system font:
   8 pixels per single-byte character, 16 per double-byte one, 16 high. */
DWORD GetTextExtent(HDC dc, LPCSTR text, int16_t count);

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC;
#define SHIFTJIS_CHARSET 128
BOOL GetTextMetrics(HDC dc, TEXTMETRIC FAR* metrics);
COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF colour);
COLORREF GetPixel(HDC dc, int16_t x, int16_t y);

/* palettes */
typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion; /* 0x300 */
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; /* palNumEntries entries */
} LOGPALETTE;

HPALETTE CreatePalette(const LOGPALETTE FAR* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
/* The entry nearest to the colour by the squared distance
   (dr * dr + dg * dg + db * db) over red, green and blue; ties go to the
   lowest index.  0xFFFF (CLR_INVALID cut to 16 bits) for a bad handle. */
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY FAR* entries);

/* device-independent bitmaps */
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER; /* 14 bytes in a file; read and write it field by field */

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER; /* 40 bytes, no padding */

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

/* Packed bottom-up bitmaps of 1, 4, 8 or 24 bits, BI_RGB.  (srcX, srcY) is
   the source's lower-left corner in bitmap rows counted from the bottom;
   bits holds scanLines rows from row startScan.  Returns the lines set. */
int16_t SetDIBitsToDevice(HDC dc, int16_t destX, int16_t destY, int16_t width, int16_t height, int16_t srcX,
                          int16_t srcY, UINT startScan, UINT scanLines, const void FAR* bits,
                          const BITMAPINFO FAR* info, UINT colourUse);

PLATFORM_END_DECLS

#endif
