#pragma once
// Slots reused under a generation count: a slot's index and the generation
// it had when handed out name one occupant, and once the occupant leaves the
// slot's generation moves on, so whatever still holds the pair finds it no
// longer valid. Used by handles (Ref), the scheduler's routines and the audio
// outputs' voices (whose ids keep only `GenerationMask`'s bits of it).
//
// `Slot` is the user's own struct with a `std::uint32_t generation` member
// (starting at 1), so hot loops keep their data and the generation side by
// side. A slot whose generation would wrap to 0 is retired, never handed out
// again: a pair held since four billion occupants ago (65,536 for a voice)
// cannot come back to life. Freeing a slot never allocates.
#include <cstdint>
#include <vector>

namespace engine {

template <class Slot, std::uint32_t GenerationMask = 0xffffffffu>
class SlotTable {
public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // `reserved` slots at the front are never handed out (a handle's 0 is
    // "empty"); at most `limit` slots in all.
    explicit SlotTable(std::uint32_t reserved = 0, std::size_t limit = kNone - 1)
        : slots_(reserved), reserved_(reserved), limit_(limit) {}

    // A free slot (its data as the last occupant left it) or a new one; kNone
    // when `limit` slots are in use or retired.
    std::uint32_t add() {
        if (!free_.empty()) {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            return index;
        }
        if (slots_.size() >= limit_) return kNone;
        slots_.emplace_back();
        free_.reserve(slots_.capacity());  // so remove() never allocates
        return static_cast<std::uint32_t>(slots_.size() - 1);
    }
    // The occupant of `index` leaves: the generation moves on, the slot is free.
    void remove(std::uint32_t index) {
        Slot& s = slots_[index];
        s.generation = (s.generation + 1) & GenerationMask;
        if (s.generation == 0) {
            ++retired_;  // wrapped: the slot goes out of use
            return;
        }
        free_.push_back(index);
    }
    // `index` (from this table) still has the occupant it had at `generation`.
    bool valid(std::uint32_t index, std::uint32_t generation) const { return slots_[index].generation == generation; }

    Slot& operator[](std::uint32_t index) { return slots_[index]; }
    const Slot& operator[](std::uint32_t index) const { return slots_[index]; }
    std::size_t size() const { return slots_.size(); }
    // Slots with an occupant (reserved ones not counted).
    std::size_t liveCount() const { return slots_.size() - reserved_ - free_.size() - retired_; }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }

private:
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t reserved_ = 0;
    std::size_t retired_ = 0;
    std::size_t limit_;
};

}  // namespace engine
