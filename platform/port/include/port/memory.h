#pragma once

namespace port {

// The process's memory in MiB; a figure the host cannot give reads 0.
struct MemoryFigures {
    double residentMiB = 0.0;
    double peakResidentMiB = 0.0;
    double heapInUseMiB = 0.0;
};

MemoryFigures memoryFigures();

}  // namespace port
