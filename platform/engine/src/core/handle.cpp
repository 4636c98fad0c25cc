#include "engine/core/handle.h"


namespace engine {

std::vector<Handled::Slot>& Handled::slots() {
    static std::vector<Slot> table(1);  // slot 0 is "empty"
    return table;
}

std::vector<std::uint32_t>& Handled::freeSlots() {
    static std::vector<std::uint32_t> list;
    return list;
}

Handled::Handled() {
    auto& table = slots();
    auto& free = freeSlots();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(table.size());
        table.emplace_back();
    }
    table[index_].target = this;
}

Handled::Handled(const Handled&) : Handled() {}

Handled::~Handled() {
    Slot& s = slots()[index_];
    s.target = nullptr;
    ++s.generation;
    freeSlots().push_back(index_);
}

std::uint32_t Handled::handleGeneration() const { return slots()[index_].generation; }

std::size_t Handled::liveCount() { return slots().size() - 1 - freeSlots().size(); }

void throwNullReference(const std::string& typeName) {
    throw NullReference("empty reference to " + typeName);
}

} // namespace engine
