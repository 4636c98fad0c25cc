#pragma once
// Handles that know when their target is gone.
//
// Every scene object and component takes a slot in a process-wide table when it
// is made; the slot's generation goes up when it is released, so a Ref holding
// an older generation reads as empty. Refs are two integers: cheap to copy and
// safe to keep in class-wide fields across scene loads. Main thread only.
#include "engine/core/slot_table.h"
#include "engine/services/errors.h"

#include <cstdint>
#include <vector>

namespace engine {

class Handled {
public:
    Handled();
    Handled(const Handled&);  // a copy is a new target with a slot of its own
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled();

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const;
    // Position inside a template's prototype, used to point a spawned copy's
    // references into the copy; -1 for anything that is not part of a template.
    std::int32_t cloneIndex() const { return cloneIndex_; }
    void setCloneIndex(std::int32_t index) { cloneIndex_ = index; }

    // The live target in slot `index` if it still has `generation`, else null.
    static Handled* resolve(std::uint32_t index, std::uint32_t generation) {
        const auto& table = slots();
        if (index == 0 || index >= table.size() || !table.valid(index, generation)) return nullptr;
        return table[index].target;
    }
    static std::size_t liveCount();

private:
    struct Slot {
        Handled* target = nullptr;
        std::uint32_t generation = 1;
    };
    static SlotTable<Slot>& slots();
    std::uint32_t index_ = 0;
    std::int32_t cloneIndex_ = -1;
};

[[noreturn]] void throwNullReference(const std::string& typeName);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or null when it was never set or has been removed.
    T* get() const { return static_cast<T*>(Handled::resolve(index_, generation_)); }
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }

    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) throwNullReference(typeName<T>());
        return *p;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return !alive(); }
    void reset() { index_ = generation_ = 0; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
