#pragma once
#include <cstddef>

namespace bench {
// Heap allocations on every thread since the program started (alloc_counter.cpp).
std::size_t allocationCount();
}
