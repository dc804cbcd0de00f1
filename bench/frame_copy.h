// The floor of a warm redraw, shared by the benchmarks that measure against it.
#ifndef GELVANE_BENCH_FRAME_COPY_H
#define GELVANE_BENCH_FRAME_COPY_H

#include <benchmark/benchmark.h>

// One plain copy of a VIEW_WIDTH x VIEW_HEIGHT frame of 4 bytes a pixel.
void BM_FrameCopy(benchmark::State &state);

#endif
