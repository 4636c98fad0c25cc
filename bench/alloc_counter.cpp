// Replaces the global operator new to count heap allocations.
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t gAllocations = 0;
}

std::size_t bench::allocationCount() { return gAllocations; }

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
