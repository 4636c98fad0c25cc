#include "port/memory.h"

// A C library header first: it is what defines __GLIBC__ (tested below, so
// before it nothing would be read and every figure would stay 0).
#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace port {

MemoryFigures memoryFigures() {
    MemoryFigures m;
#if defined(__linux__)
    // Both figures from one reading of the kernel's counters: the resident
    // size (statm) and the peak (getrusage) come from different counters
    // that the kernel brings up to date at different moments, so the peak
    // could read below the resident size.
    long residentKiB = 0, peakKiB = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            std::sscanf(line, "VmRSS: %ld", &residentKiB);
            std::sscanf(line, "VmHWM: %ld", &peakKiB);
        }
        std::fclose(f);
    }
    m.residentMiB = static_cast<double>(residentKiB) / 1024.0;
    m.peakResidentMiB = static_cast<double>(std::max(peakKiB, residentKiB)) / 1024.0;
#endif
#if defined(__GLIBC__)
    m.heapInUseMiB = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
#endif
    return m;
}

}  // namespace port
