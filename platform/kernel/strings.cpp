/*
 * The kernel's string calls, code page 932 aware where a byte may be the
 * first of a double-byte character, and the old platform's bounded
 * formatting (wvsprintf) with its small set of conversions.
 */
#include <string.h>

#include "platform/kernel.h"

namespace {

BYTE foldAscii(BYTE c) { return (c >= 'a' && c <= 'z') ? static_cast<BYTE>(c - 'a' + 'A') : c; }

// Appends into a bounded buffer, always leaving room for the terminating zero.
struct BoundedOutput {
    char* out;
    int size;
    int length = 0;

    void put(char c) {
        // The size counts the terminating zero, so length stops at size - 1. Characters beyond
        // that are dropped silently, and callers need no check of their own.
        if (length + 1 < size) out[length++] = c;
    }
    // Padding on the right is always spaces, since zeros there would change the number. For "42"
    // in width 5, zero padding gives "00042" and left alignment gives "42" and three spaces. Text
    // longer than the width is not cut.
    void putRun(const char* text, int count, int width, bool leftAlign, char pad) {
        int padding = width > count ? width - count : 0;
        if (!leftAlign)
            for (int i = 0; i < padding; i++) put(pad);
        for (int i = 0; i < count; i++) put(text[i]);
        if (leftAlign)
            for (int i = 0; i < padding; i++) put(' ');
    }
};

int formatUnsigned(char* digits, uint32_t value, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[12];
    int n = 0;
    // The body runs at least once so that 0 gives the digit "0". Digits come out lowest first and
    // are turned round below; a 32-bit value needs at most 10 of them.
    do {
        reversed[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    for (int i = 0; i < n; i++) digits[i] = reversed[n - 1 - i];
    return n;
}

// One conversion after '%': returns the format position after it.
const char* formatOne(BoundedOutput& output, const char* format, va_list& args) {
    bool leftAlign = false;
    char pad = ' ';
    if (*format == '-') {
        leftAlign = true;
        format++;
    }
    if (*format == '0') {
        pad = '0';
        format++;
    }
    int width = 0;
    while (*format >= '0' && *format <= '9') width = width * 10 + (*format++ - '0');
    bool isLong = false;
    if (*format == 'l' || *format == 'L') {
        isLong = true;
        format++;
    }
    char digits[16];
    switch (*format) {
    case 'd':
    case 'i': {
        int32_t value = isLong ? va_arg(args, int32_t) : static_cast<int16_t>(va_arg(args, int));
        int n = 0;
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        if (value < 0) digits[n++] = '-';
        n += formatUnsigned(digits + n, magnitude, 10, false);
        if (value < 0 && pad == '0' && !leftAlign) {
            output.put('-');
            output.putRun(digits + 1, n - 1, width - 1, false, '0');
        } else {
            output.putRun(digits, n, width, leftAlign, pad);
        }
        break;
    }
    case 'u':
    case 'x':
    case 'X': {
        uint32_t value = isLong ? va_arg(args, uint32_t) : static_cast<uint16_t>(va_arg(args, unsigned));
        unsigned base = *format == 'u' ? 10 : 16;
        int n = formatUnsigned(digits, value, base, *format == 'X');
        output.putRun(digits, n, width, leftAlign, pad);
        break;
    }
    case 's': {
        const char* text = va_arg(args, const char*);
        if (text == NULL) text = "(null)";
        output.putRun(text, static_cast<int>(strlen(text)), width, leftAlign, ' ');
        break;
    }
    case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        output.putRun(&c, 1, width, leftAlign, ' ');
        break;
    }
    case '%': output.put('%'); break;
    case '\0': return format;
    default:   // an unknown conversion is copied as it stands
        output.put('%');
        output.put(*format);
        break;
    }
    return format + 1;
}

}   // namespace

extern "C" {

// The gap between the two ranges, 0xA0 to 0xDF, holds the single-byte half-width katakana.
BOOL IsDBCSLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int lstrlen(LPCSTR s) { return s == NULL ? 0 : static_cast<int>(strlen(s)); }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (dst == NULL) return NULL;
    if (src == NULL) src = "";
    // memmove allows source and destination to overlap. The destination must have room for the
    // whole text, as no size is passed.
    memmove(dst, src, strlen(src) + 1);
    return dst;
}

// Copies at most size - 1 bytes and never splits a double-byte character.
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
    if (dst == NULL || size <= 0) return dst;
    if (src == NULL) src = "";
    int n = 0;
    while (src[n] != '\0') {
        // A lead byte right before the end counts as a single byte, so the scan cannot step over
        // the terminating zero. With size 4, two letters followed by a double-byte character stop
        // after the letters, because 2 + 2 exceeds 3.
        int step = IsDBCSLeadByte(static_cast<BYTE>(src[n])) && src[n + 1] != '\0' ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (dst == NULL) return NULL;
    if (src == NULL) return dst;
    memmove(dst + strlen(dst), src, strlen(src) + 1);
    return dst;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    if (a == NULL) a = "";
    if (b == NULL) b = "";
    return strcmp(a, b) < 0 ? -1 : (strcmp(a, b) > 0 ? 1 : 0);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    const BYTE* x = reinterpret_cast<const BYTE*>(a == NULL ? "" : a);
    const BYTE* y = reinterpret_cast<const BYTE*>(b == NULL ? "" : b);
    for (;;) {
        // The second byte of a double-byte character can have the value of an ASCII letter, so it
        // is compared unfolded; folding would make two different characters equal. Differing lead
        // bytes fall through and are decided below, since folding leaves them alone.
        if (IsDBCSLeadByte(*x) && *x == *y && x[1] != 0 && y[1] != 0) {
            if (x[1] != y[1]) return x[1] < y[1] ? -1 : 1;
            x += 2;
            y += 2;
            continue;
        }
        BYTE cx = foldAscii(*x), cy = foldAscii(*y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
        x++;
        y++;
    }
}

// The result is the number of characters stored, not the length the full text would have needed as
// with the C library's vsnprintf.
int wvsnprintf(LPSTR out, int size, LPCSTR format, va_list args) {
    if (out == NULL || size <= 0) return 0;
    BoundedOutput output{out, size};
    va_list ap;
    // Some platforms define va_list as an array, which decays to a pointer as a parameter. The
    // local copy is a true va_list that formatOne can take by reference and advance.
    va_copy(ap, args);
    const char* p = format == NULL ? "" : format;
    while (*p != '\0') {
        if (*p == '%')
            p = formatOne(output, p + 1, ap);
        else
            output.put(*p++);
    }
    va_end(ap);
    out[output.length] = '\0';
    return output.length;
}

// No buffer size comes with this call, so the bound is WSPRINTF_LIMIT, terminating zero included.
// The caller's buffer must have room for whatever the format can produce up to that limit.
int wvsprintf(LPSTR out, LPCSTR format, va_list args) { return wvsnprintf(out, WSPRINTF_LIMIT, format, args); }

int wsprintf(LPSTR out, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintf(out, format, args);
    va_end(args);
    return n;
}
}
