// Counts every heap allocation of the program, on any thread: the global
// operator new in all its forms (aligned, nothrow, arrays) and the C
// allocator (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign),
// which this file replaces with counting calls into the C library's own.
#include "alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
// The C library's own entry points, called under these names because a call to malloc from inside
// the malloc defined below would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#if defined(__SANITIZE_ADDRESS__)
#define __libc_malloc std::malloc
// aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100 bytes at
// alignment 64 become (100 + 63) / 64 * 64 = 128.
#define __libc_memalign(a, n) std::aligned_alloc(a, ((n) + (a)-1) / (a) * (a))
#define __libc_free std::free
#endif

namespace {
// Constant-initialised, so allocations made by static constructors before main are counted too.
// Relaxed order is enough because the count publishes no other data.
std::atomic<std::size_t> gAllocations{0};
void counted() { gAllocations.fetch_add(1, std::memory_order_relaxed); }

// Serves the operator new forms. It goes straight to the C library rather than through the malloc
// below, so that one new counts once. An alignment of 0 means the default, and a request for 0
// bytes becomes 1, which leaves null to mean failure alone.
void* allocate(std::size_t n, std::size_t alignment) {
    counted();
    void* p = alignment <= alignof(std::max_align_t) ? __libc_malloc(n ? n : 1) : __libc_memalign(alignment, n ? n : 1);
    return p;
}
}  // namespace

std::size_t bench::allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

// Under AddressSanitizer (./test only compiles the benchmarks) its allocator
// stays in charge of the C functions.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* malloc(std::size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    counted();
    return __libc_calloc(count, n);
}
// Each call counts as one allocation, even if the block is resized in place.
void* realloc(void* p, std::size_t n) {
    counted();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    // A power of two shares no bit with the number below it: 32 & 31 is 0, while 24 & 23 is 16 and
    // is refused. Refused requests are not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    counted();
    void* p = __libc_memalign(alignment, n);
    // The error is the return value, and *out is left untouched on failure.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
// Frees leave the count alone, so it never falls as memory is released.
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t n) {
    if (void* p = allocate(n, 0)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting and the throwing.
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
// Every delete ends in the same free, which also takes blocks from memalign, so size and alignment
// can be ignored.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
