// The memory of this process as the kernel and the allocator see it.
#ifndef GELVANE_BENCH_PROCESS_MEMORY_H
#define GELVANE_BENCH_PROCESS_MEMORY_H

#include <cstdint>

struct ProcessMemory {
    int64_t rss;     // resident now (VmRSS), bytes
    int64_t peakRss; // the most resident so far (VmHWM), bytes
    int64_t heap;    // bytes the allocator has handed out and not had back
};

ProcessMemory ReadProcessMemory();

// Gives the allocator's free memory back to the system, so that VmRSS shows what is in use.
void TrimHeap();

// Starts VmHWM again from the current VmRSS; false where the kernel does not allow it.
bool ResetPeakRss();

#endif
