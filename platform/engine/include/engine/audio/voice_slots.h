#pragma once
// The voice table both audio outputs keep. A voice id packs the slot (plus
// one, so 0 stays invalid) in the low half and the slot's generation in the
// high half, so an id kept after destroyVoice() does not reach the next voice
// that takes the slot. `Slot` has `generation` (from 1) and `used`. Ids are
// the outputs' VoiceId (a std::uint32_t).
#include "engine/core/slot_table.h"

namespace engine {

inline constexpr std::uint32_t kVoiceSlotBits = 16;
inline constexpr std::uint32_t kVoiceSlotMask = (1u << kVoiceSlotBits) - 1u;

template <class Slot>
class VoiceSlots : public SlotTable<Slot, kVoiceSlotMask> {
    using Table = SlotTable<Slot, kVoiceSlotMask>;

public:
    VoiceSlots() : Table(0, kVoiceSlotMask) {}

    // The voice's slot, null for an id of no live voice.
    Slot* find(std::uint32_t id) {
        const std::uint32_t slot = id & kVoiceSlotMask;
        if (slot == 0 || slot > this->size()) return nullptr;
        Slot& s = (*this)[slot - 1];
        return s.used && s.generation == (id >> kVoiceSlotBits) ? &s : nullptr;
    }
    const Slot* find(std::uint32_t id) const { return const_cast<VoiceSlots*>(this)->find(id); }

    // A new voice's id (its slot freshly made), 0 when no slot is left.
    std::uint32_t create() {
        const std::uint32_t index = this->add();
        if (index == Table::kNone) return 0;
        Slot& s = (*this)[index];
        const std::uint32_t generation = s.generation;
        s = Slot{};
        s.generation = generation;
        s.used = true;
        return (generation << kVoiceSlotBits) | (index + 1);
    }
    // Ends the voice in `s` (a slot of this table): its data let go of.
    void destroy(Slot& s) {
        const std::uint32_t generation = s.generation;
        s = Slot{};
        s.generation = generation;
        this->remove(indexOf(s));
    }
    std::uint32_t indexOf(const Slot& s) const { return static_cast<std::uint32_t>(&s - &(*this)[0]); }
};

}  // namespace engine
