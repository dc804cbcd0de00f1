/*
 * Measures memcpy throughput between two buffers already written before the timed loop, which
 * keeps first-touch page faults out.
 */
#include "frame_copy.h"

#include "bench_world.h"

#include <cstring>
#include <vector>

void BM_FrameCopy(benchmark::State &state)
{
    const size_t size = size_t(VIEW_WIDTH) * VIEW_HEIGHT * 4;
    std::vector<unsigned char> from(size, 1), to(size);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), size);
        // Nothing reads the copy, so without these two calls the compiler could drop it.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
