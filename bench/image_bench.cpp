// Timings of the image cache over a world wider than the chunk cache holds: a whole-world
// view at zoom 1/16 drawn cold and warm, with the image cache and with the chunk cache
// alone, against a plain copy of the frame, and the bytes the image cache holds.
#include "bench_world.h"
#include "frame_copy.h"
#include "library_state.h"

#include "gelvane.h"
#include "render/image_cache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int WIDE_WORLD_SIDE = 320; // 102,400 chunks, from -160 to 159

std::string gWorld; // the generated world folder; set in main before any benchmark runs
int64_t gReads = 0; // chunks read from disk, counted by CountRead

int CountRead(float)
{
    gReads++;
    return 0;
}

struct Pixels {
    std::vector<unsigned char> bits =
        std::vector<unsigned char>(size_t(VIEW_WIDTH) * VIEW_HEIGHT * 4);
};

void DrawView(Pixels &p, double zoom)
{
    DrawMap(gWorld.c_str(), 0.0, 0.0, 255, VIEW_WIDTH, VIEW_HEIGHT, zoom, p.bits.data(), 0,
            CountRead);
}

void Counters(benchmark::State &state, double redraws)
{
    state.counters["reads"] = double(gReads) / redraws;
    state.counters["image_cache_bytes"] = double(Library.images.bytes);
    state.counters["chunks"] = double(WIDE_WORLD_SIDE) * WIDE_WORLD_SIDE;
}

// Every chunk of the world read and drawn after CloseAll (not timed); off 1 draws with the
// chunk cache alone.
void BM_ImageCold(benchmark::State &state, double zoom, int off)
{
    Library.images.off = off;
    Pixels p;
    for (auto _ : state) {
        state.PauseTiming();
        CloseAll();
        gReads = 0;
        state.ResumeTiming();
        DrawView(p, zoom);
        benchmark::DoNotOptimize(p.bits.data());
    }
    Counters(state, 1.0);
    Library.images.off = 0;
}

// The same view again after one draw; reads counts the chunks a redraw still takes from
// disk, which the chunk cache alone cannot keep.
void BM_ImageWarm(benchmark::State &state, double zoom, int off)
{
    Library.images.off = off;
    Pixels p;
    CloseAll();
    DrawView(p, zoom);
    gReads = 0;
    for (auto _ : state) {
        DrawView(p, zoom);
        benchmark::DoNotOptimize(p.bits.data());
    }
    Counters(state, double(state.iterations()));
    Library.images.off = 0;
}

BENCHMARK_CAPTURE(BM_ImageCold, zoom_1_16, 0.0625, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImageWarm, zoom_1_16, 0.0625, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageWarm, zoom_1_8, 0.125, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageWarm, zoom_1_4, 0.25, 0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageCold, zoom_1_16_chunk_cache_alone, 0.0625, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ImageWarm, zoom_1_16_chunk_cache_alone, 0.0625, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char *kept = getenv("GELVANE_WIDE_WORLD");
    gWorld = kept ? std::string(kept) : MakeWideBenchWorld(WIDE_WORLD_SIDE);
    if (gWorld.empty()) {
        std::fprintf(stderr, "image_bench: cannot write the benchmark world\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    if (getenv("GELVANE_KEEP_WIDE_WORLD"))
        std::printf("%s\n", gWorld.c_str());
    else if (!kept)
        RemoveBenchWorld(gWorld);
    return 0;
}
