// The host's memory figures, as --autoplay-runs prints them: on Linux they
// are read from the kernel, and they move when the process's memory does.
#include "port/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#if defined(__linux__)
TEST(Memory, FiguresAreReadAndFollowWhatTheProcessHolds) {
    const port::MemoryFigures before = port::memoryFigures();
    EXPECT_GT(before.residentMiB, 1.0);
    EXPECT_GE(before.peakResidentMiB, before.residentMiB);
    // 64 MiB written to (so resident, not only reserved).
    constexpr std::size_t kBytes = 64u << 20;
    auto block = std::make_unique<unsigned char[]>(kBytes);
    std::memset(block.get(), 0x5a, kBytes);
    const port::MemoryFigures after = port::memoryFigures();
    EXPECT_GT(after.residentMiB, before.residentMiB + 32.0)
        << "resident " << before.residentMiB << " then " << after.residentMiB;
    EXPECT_GE(after.peakResidentMiB, after.residentMiB);
    EXPECT_EQ(block[kBytes - 1], 0x5a);
}
#endif
