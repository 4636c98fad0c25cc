#pragma once
#include <cstddef>

namespace bench {
// Calls of the global operator new since the program started.
std::size_t allocationCount();
}
