// The slot table under handles and routines: a slot is reused with a new
// generation, and one whose generation would wrap goes out of use, so a
// handle kept since is never mistaken for a new occupant.
#include "engine/core/slot_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
struct Slot {
    std::uint32_t generation = 1;
    int value = 0;
};
}  // namespace

TEST(SlotTable, ASlotIsReusedUnderANewGenerationUntilItsGenerationWouldWrap) {
    engine::SlotTable<Slot> table(1);  // slot 0 kept back, as a handle's "empty"
    const std::uint32_t a = table.add();
    EXPECT_EQ(a, 1u);
    table.remove(a);
    const std::uint32_t again = table.add();
    EXPECT_EQ(again, a);
    EXPECT_FALSE(table.valid(a, 1));
    EXPECT_TRUE(table.valid(again, 2));

    // As after four billion occupants: the last generation there is.
    table[again].generation = 0xffffffffu;
    table.remove(again);
    EXPECT_FALSE(table.valid(again, 0xffffffffu));
    const std::uint32_t next = table.add();
    EXPECT_NE(next, again) << "a slot whose generation wrapped is handed out again";
    EXPECT_EQ(table[next].generation, 1u);
    EXPECT_EQ(table.liveCount(), 1u);
}
