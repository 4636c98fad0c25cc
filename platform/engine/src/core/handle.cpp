/*
 * Gives every Handled object a slot in one shared table for as long as it lives.
 */
#include "engine/core/handle.h"

namespace engine {

SlotTable<Handled::Slot>& Handled::slots() {
    // Built on first use, so it is ready even for objects constructed during static
    // initialization.
    static SlotTable<Slot> table(1);  // slot 0 is "empty"
    return table;
}

Handled::Handled() {
    auto& table = slots();
    index_ = table.add();
    table[index_].target = this;
}

// A copy registers its own slot; sharing the index would make both destructors free the same one.
Handled::Handled(const Handled&) : Handled() {}

Handled::~Handled() {
    auto& table = slots();
    table[index_].target = nullptr;
    table.remove(index_);
}

std::uint32_t Handled::handleGeneration() const { return slots()[index_].generation; }

std::size_t Handled::liveCount() { return slots().liveCount(); }

void throwNullReference(const std::string& typeName) { throw NullReference("empty reference to " + typeName); }

}  // namespace engine
