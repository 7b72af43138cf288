/* An address split into the low and the high long word. */
#include "window_pointer.h"

#include <stdint.h>

void putWindowPointer(HWND window, int16_t offset, const void* pointer) {
    const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
    // Both halves must sit where windowPointer reads them back.
    SetWindowLong(window, offset, static_cast<LONG>(address & 0xFFFFFFFFu));
    SetWindowLong(window, static_cast<int16_t>(offset + 4), static_cast<LONG>(address >> 32));
}

void* windowPointer(HWND window, int16_t offset) {
    // The DWORD cast prevents sign extension: a low word of 0x80000000 would otherwise widen to
    // 0xFFFFFFFF80000000 and overwrite the high half in the OR.
    const uint64_t low = static_cast<DWORD>(GetWindowLong(window, offset));
    const uint64_t high = static_cast<DWORD>(GetWindowLong(window, static_cast<int16_t>(offset + 4)));
    return reinterpret_cast<void*>(static_cast<uintptr_t>(high << 32 | low));
}
