/*
 * Handle tables of the platform.  A handle is a 16-bit value made of a slot
 * index and a generation; 0 is never handed out.  A freed slot's generation
 * moves on, and freed slots are reused oldest first, so a stale handle is
 * refused for a long time after its object is gone, and a handle of another
 * table (another kind) is refused unless it happens to name a live slot of
 * the same generation there too: tables that must tell kinds apart give each
 * kind its own tag bits (see Kind below).
 *
 * Layout of a handle: [tag: TagBits][generation][index: IndexBits].
 */
#ifndef PLATFORM_INTERNAL_HANDLE_TABLE_H
#define PLATFORM_INTERNAL_HANDLE_TABLE_H

#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

template <typename Object, unsigned IndexBits, unsigned TagBits = 0>
class HandleTable {
    static_assert(IndexBits + TagBits < 16, "a handle is 16 bits with room for a generation");

public:
    static constexpr unsigned GenerationBits = 16 - IndexBits - TagBits;
    static constexpr uint16_t IndexMask = (1u << IndexBits) - 1;
    static constexpr uint16_t GenerationMask = (1u << GenerationBits) - 1;
    static constexpr unsigned Capacity = (1u << IndexBits) - 1;   // index 0 is never used

    explicit HandleTable(uint16_t tag = 0, uint16_t minimumValue = 1) : tag_(tag), minimum_(minimumValue) {}

    // A new handle for the object, or 0 when the table is full.
    uint16_t add(const Object& object) {
        uint16_t index = 0;
        if (!freeSlots_.empty()) {
            index = freeSlots_.front();
            freeSlots_.pop_front();
        } else if (slots_.size() < Capacity) {
            slots_.push_back(Slot{});
            index = static_cast<uint16_t>(slots_.size());
        } else {
            return 0;
        }
        Slot& slot = slots_[index - 1];
        slot.live = true;
        slot.object = object;
        uint16_t handle = encode(index, slot.generation);
        while (handle < minimum_) {   // some kinds keep small values free (instances below 32 are errors)
            slot.generation = static_cast<uint16_t>((slot.generation + 1) & GenerationMask);
            handle = encode(index, slot.generation);
        }
        live_++;
        return handle;
    }

    // The object of a live handle, or nullptr for 0, a stale or a foreign handle.
    Object* find(uint16_t handle) {
        if (handle == 0 || (handle >> (IndexBits + GenerationBits)) != tag_) return nullptr;
        uint16_t index = handle & IndexMask;
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        if (!slot.live || slot.generation != ((handle >> IndexBits) & GenerationMask)) return nullptr;
        return &slot.object;
    }

    bool remove(uint16_t handle) {
        if (!find(handle)) return false;
        uint16_t index = handle & IndexMask;
        Slot& slot = slots_[index - 1];
        slot.live = false;
        slot.object = Object{};
        slot.generation = static_cast<uint16_t>((slot.generation + 1) & GenerationMask);
        freeSlots_.push_back(index);
        live_--;
        return true;
    }

    unsigned live() const { return live_; }

    // Calls f(handle, object) for every live entry (do not add or remove meanwhile).
    template <typename F>
    void forEach(F f) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live) f(encode(static_cast<uint16_t>(i + 1), slots_[i].generation), slots_[i].object);
    }

    std::vector<uint16_t> handles() {
        std::vector<uint16_t> out;
        forEach([&](uint16_t h, Object&) { out.push_back(h); });
        return out;
    }

private:
    struct Slot {
        bool live = false;
        uint16_t generation = 0;
        Object object{};
    };

    uint16_t encode(uint16_t index, uint16_t generation) const {
        return static_cast<uint16_t>((tag_ << (IndexBits + GenerationBits)) | (generation << IndexBits) | index);
    }

    uint16_t tag_;
    uint16_t minimum_;
    std::vector<Slot> slots_;
    std::deque<uint16_t> freeSlots_;
    unsigned live_ = 0;
};

}   // namespace platform

#endif
