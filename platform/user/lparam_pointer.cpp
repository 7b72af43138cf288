/*
 * Pointers carried in a 32-bit LPARAM.  The host's pointers are 64 bits
 * wide, so a pointer is parked in a ring of 1024 slots and the LPARAM names
 * the slot with a serial number; a value whose slot has since been reused
 * no longer resolves.  Serials start high enough that small integers passed
 * by mistake never look like pointers.
 */
#include <array>

#include "platform/user.h"

namespace {

constexpr uint32_t RingSize = 1024;
constexpr uint32_t FirstSerial = 0x00100000;
constexpr uint32_t LastSerial = 0x7FFFFFFF;

struct ParkedPointer {
    uint32_t serial = 0;
    const void* pointer = nullptr;
};

std::array<ParkedPointer, RingSize> ring;
uint32_t nextSerial = FirstSerial;

}   // namespace

extern "C" {

LPARAM PointerToLParam(const void* pointer) {
    if (!pointer) return 0;
    uint32_t serial = nextSerial;
    nextSerial = serial == LastSerial ? FirstSerial : serial + 1;
    ParkedPointer& slot = ring[serial % RingSize];
    slot.serial = serial;
    slot.pointer = pointer;
    return static_cast<LPARAM>(serial);
}

void* LParamToPointer(LPARAM lParam) {
    uint32_t serial = static_cast<uint32_t>(lParam);
    if (serial < FirstSerial || serial > LastSerial) return nullptr;
    const ParkedPointer& slot = ring[serial % RingSize];
    if (slot.serial != serial) return nullptr;
    return const_cast<void*>(slot.pointer);
}

}   // extern "C"
