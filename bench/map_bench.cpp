// Timings of the map library over a generated world of 16,384 chunks whose region files
// sit in the page cache: whole views drawn cold and warm, the loader and the renderer per
// chunk, and the floor under them all, reading and inflating the same chunks.
#include "bench_world.h"

#include "gelvane.h"
#include "render/chunk_renderer.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/region.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{

std::string gWorld; // the generated world folder; set in main before any benchmark runs

struct Pixels {
    std::vector<unsigned char> bits =
        std::vector<unsigned char>(size_t(VIEW_WIDTH) * VIEW_HEIGHT * 4);
};

void DrawView(Pixels &p, double zoom)
{
    DrawMap(gWorld.c_str(), 0.0, 0.0, 255, VIEW_WIDTH, VIEW_HEIGHT, zoom, p.bits.data(), 0,
            nullptr);
}

// Every chunk of the view read from the region files and rendered: the cache is emptied
// before each iteration, outside the timing.
void BM_DrawMapCold(benchmark::State &state, double zoom)
{
    Pixels p;
    size_t chunks = ViewChunks(zoom).size();
    for (auto _ : state) {
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
        DrawView(p, zoom);
        benchmark::DoNotOptimize(p.bits.data());
    }
    state.counters["chunks"] = double(chunks);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(chunks));
}

// The same view again with every chunk cached and its image current.
void BM_DrawMapWarm(benchmark::State &state, double zoom)
{
    Pixels p;
    CloseAll();
    DrawView(p, zoom);
    for (auto _ : state) {
        DrawView(p, zoom);
        benchmark::DoNotOptimize(p.bits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ViewChunks(zoom).size()));
}

// LoadChunk of each chunk of the zoom-1 view, the record going back as the spare.
void BM_LoadChunk(benchmark::State &state)
{
    std::vector<std::pair<int, int>> chunks = ViewChunks(1.0);
    CloseAll();
    size_t i = 0, failed = 0;
    for (auto _ : state) {
        ChunkData *c = LoadChunk(gWorld.c_str(), chunks[i].first, chunks[i].second);
        if (c)
            DiscardChunk(c);
        else
            failed++;
        i = (i + 1) % chunks.size();
    }
    if (failed)
        state.SkipWithError("a chunk of the view failed to load");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// RenderChunk at depth 255 with no options of 1,024 loaded chunks in turn, each with its
// western neighbour's height map when that chunk is among them.
void BM_RenderChunk(benchmark::State &state)
{
    std::vector<std::pair<int, int>> view = ViewChunks(1.0);
    std::vector<ChunkData *> chunks;
    for (size_t i = 0; i < view.size() && chunks.size() < 1024; i++) {
        ChunkData *c = LoadChunk(gWorld.c_str(), view[i].first, view[i].second);
        if (!c) {
            state.SkipWithError("a chunk of the view failed to load");
            break;
        }
        chunks.push_back(c);
    }
    BuildLightPalette();
    size_t i = 0;
    for (auto _ : state) {
        const uint8_t *west =
            i > 0 && view[i - 1].second == view[i].second ? chunks[i - 1]->heightMap : nullptr;
        RenderChunk(chunks[i], west, 255, 0, false);
        benchmark::DoNotOptimize(chunks[i]->image);
        i = (i + 1) % chunks.size();
    }
    for (ChunkData *c : chunks)
        std::free(c);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The floor: for each chunk of the zoom-1 view, open its region file, read the location
// entry and the chunk's sectors in two reads, and inflate them in one call into a buffer
// that holds any chunk, with nothing else.
void BM_ReadAndInflate(benchmark::State &state)
{
    std::vector<std::pair<int, int>> chunks = ViewChunks(1.0);
    std::vector<unsigned char> sectors(REGION_BUFFER_SIZE), out(INFLATE_BUFFER_SIZE);
    z_stream z{};
    inflateInit(&z);
    size_t i = 0, failed = 0;
    char path[4096];
    for (auto _ : state) {
        auto [x, zc] = chunks[i];
        i = (i + 1) % chunks.size();
        std::snprintf(path, sizeof path, "%s/region/r.%d.%d.mca", gWorld.c_str(), x >> 5, zc >> 5);
        FILE *f = std::fopen(path, "rb");
        unsigned char entry[4];
        bool ok = f && std::fseek(f, ((zc & 31) * 32 + (x & 31)) * 4, SEEK_SET) == 0 &&
                  std::fread(entry, 1, 4, f) == 4;
        long first = ok ? long(entry[0]) << 16 | long(entry[1]) << 8 | entry[2] : 0;
        size_t got = 0;
        if (ok && first != 0 && std::fseek(f, first * REGION_SECTOR_SIZE, SEEK_SET) == 0)
            got = std::fread(sectors.data(), 1, size_t(entry[3]) * REGION_SECTOR_SIZE, f);
        if (f)
            std::fclose(f);
        int64_t length =
            got >= 5 ? int64_t(sectors[0]) << 24 | sectors[1] << 16 | sectors[2] << 8 | sectors[3]
                     : 0;
        if (length < 1 || uint64_t(length) + 4 > got) {
            failed++;
            continue;
        }
        inflateReset(&z);
        z.next_in = sectors.data() + 5;
        z.avail_in = uInt(length - 1);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END)
            failed++;
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    if (failed)
        state.SkipWithError("a chunk of the view could not be read or inflated");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarm, zoom_1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_2_5, 2.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarm, zoom_2_5, 2.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndInflate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gWorld = MakeBenchWorld();
    if (gWorld.empty()) {
        std::fprintf(stderr, "map_bench: cannot write the benchmark world\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    RemoveBenchWorld(gWorld);
    return 0;
}
