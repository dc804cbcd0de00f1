// Pans a 1280 x 720 view at zoom 1 across a generated world of 200 x 200 chunks, one
// chunk east per draw and band by band southwards, so that all 40,000 chunks are read
// from disk, then calls CloseAll; with one loader thread, and with the default (0: one
// per core). Reports the process's memory as counters, beside the
// bound that the cache sets on it: the records it holds (at most its capacity, 12,000
// here) and the spare, the loaders' scratch buffers, and a small constant, the rest. The
// heap figures include the slabs that hold the section pools.
#include "library_state.h"
#include "process_memory.h"
#include "render/chunk_prefetch.h"
#include "sample_world.h"
#include "world/chunk_cache.h"
#include "world/pool_slabs.h"
#include "world/region.h"

#include "gelvane.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr int WORLD_SIZE = 200; // chunks -100 to 99 on both axes
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double MIB = 1048576.0;

std::string world;
int64_t startHeap;                     // the heap in use when main starts, before the library ran
std::set<std::pair<int, int>> *loaded; // chunks read from disk by the pan under way
std::pair<int, int> drawing;           // chunk range of the draw under way, for the callback

// Bytes the library holds on the heap, item by item, from its own records.
struct Accounted {
    int64_t records; // cached records with their section pools and nodes
    int64_t entries; // cached records
    int64_t spare;   // the spare record and its pool
    int64_t cache;   // Library.cache.buckets and insert ring
    int64_t scratch; // loader buffers of the calling thread and the workers
    int64_t total() const { return records + spare + cache + scratch; }
};

// Bytes of the slabs that hold the section pools, which the library maps outside the heap.
int64_t SlabBytes()
{
    return Library.slabs.mapped.load() * int64_t(POOL_SLAB_SIZE);
}

int64_t RecordBytes(const ChunkData *chunk)
{
    return chunk ? int64_t(sizeof(ChunkData)) + chunk->poolSize : 0;
}

int64_t LoaderBytes(const ChunkLoader &l)
{
    return (l.regionBuffer ? REGION_BUFFER_SIZE : 0) + (l.inflateBuffer ? INFLATE_BUFFER_SIZE : 0) +
           (l.scratch ? int64_t(sizeof(ChunkScratch)) : 0);
}

Accounted Account()
{
    Accounted a = {};
    if (Library.cache.buckets) {
        for (int b = 0; b < CHUNK_HASH_SIDE * CHUNK_HASH_SIDE; b++)
            for (const ChunkNode *n = Library.cache.buckets[b]; n; n = n->next) {
                a.records += RecordBytes(n->chunk) + int64_t(sizeof(ChunkNode));
                a.entries++;
            }
        a.cache = CHUNK_HASH_SIDE * CHUNK_HASH_SIDE * int64_t(sizeof(ChunkNode *)) +
                  int64_t(Library.cache.capacity) * int64_t(sizeof(ChunkKey));
    }
    a.spare = RecordBytes(Library.cache.spare);
    a.scratch = LoaderBytes(Library.callerLoader);
    for (const ChunkLoader &l : Library.workerLoaders)
        a.scratch += LoaderBytes(l);
    return a;
}

// The progress callback reports a fraction only; the chunk is found from it and the view.
int CountLoadAt(float fraction)
{
    const int columns = (WIDTH + 32) / 16 + 1, rows = (HEIGHT + 32) / 16 + 1;
    const int cell = int(double(fraction) * columns * rows + 0.5);
    loaded->insert({drawing.first + cell % columns, drawing.second + cell / columns});
    return 0;
}

void Draw(int x0, int z0, std::vector<unsigned char> &bits)
{
    drawing = {x0, z0};
    DrawMap(world.c_str(), x0 * 16 + WIDTH / 2.0, z0 * 16 + HEIGHT / 2.0, 255, WIDTH, HEIGHT, 1.0,
            bits.data(), 0, CountLoadAt);
}

void BM_PanAcross40000Chunks(benchmark::State &state)
{
    Library.knobs.loaderThreads = int(state.range(0));
    std::vector<unsigned char> bits(size_t(WIDTH) * HEIGHT * 4);
    const int columns = (WIDTH + 32) / 16 + 1, rows = (HEIGHT + 32) / 16 + 1;
    for (auto _ : state) {
        state.PauseTiming();
        CloseAll();
        TrimHeap();
        if (!ResetPeakRss())
            state.SkipWithError("the peak resident size cannot be reset");
        const ProcessMemory before = ReadProcessMemory();
        std::set<std::pair<int, int>> chunks;
        loaded = &chunks;
        int64_t mostHeap = 0, mostUnaccounted = 0, mostEntries = 0;
        int band = 0;
        state.ResumeTiming();

        // Bands of `rows` chunks from the north edge; in each, from the west edge one
        // chunk east per draw until the view's grid reaches the east edge.
        for (int z0 = -WORLD_SIZE / 2; z0 < WORLD_SIZE / 2; z0 += rows) {
            for (int x0 = -WORLD_SIZE / 2; x0 + columns <= WORLD_SIZE / 2; x0++) {
                Draw(x0, z0, bits);
                if (x0 % 16 == 0) {
                    const int64_t heap = ReadProcessMemory().heap + SlabBytes();
                    const Accounted a = Account();
                    mostHeap = std::max(mostHeap, heap);
                    mostUnaccounted = std::max(mostUnaccounted, heap - startHeap - a.total());
                    mostEntries = std::max(mostEntries, a.entries);
                }
            }
            // Resident size at the end of each band: flat once the cache is full.
            const ProcessMemory m = ReadProcessMemory();
            const std::string name = "band" + std::to_string(++band);
            state.counters[name + "_chunks_read"] = double(chunks.size());
            state.counters[name + "_rss_MiB"] = m.rss / MIB;
            state.counters[name + "_heap_MiB"] = (m.heap + SlabBytes()) / MIB;
        }

        state.PauseTiming();
        const ProcessMemory panned = ReadProcessMemory();
        const Accounted a = Account();
        CloseAll();
        TrimHeap();
        const ProcessMemory closed = ReadProcessMemory();
        const Accounted afterClose = Account();
        state.ResumeTiming();

        state.counters["chunks_read"] = double(chunks.size());
        state.counters["cache_capacity"] = double(Library.cache.capacity);
        state.counters["entries_most"] = double(mostEntries);
        state.counters["rss_before_MiB"] = before.rss / MIB;
        state.counters["peak_rss_MiB"] = panned.peakRss / MIB;
        state.counters["heap_most_MiB"] = mostHeap / MIB;
        state.counters["records_MiB"] = a.records / MIB;
        state.counters["spare_MiB"] = a.spare / MIB;
        state.counters["scratch_MiB"] = a.scratch / MIB;
        state.counters["unaccounted_most_MiB"] = mostUnaccounted / MIB;
        state.counters["heap_closed_MiB"] = closed.heap / MIB;
        state.counters["rss_closed_MiB"] = closed.rss / MIB;
        state.counters["slabs_closed_MiB"] = SlabBytes() / MIB;
        state.counters["closed_unaccounted_MiB"] =
            (closed.heap + SlabBytes() - startHeap - afterClose.total()) / MIB;
        if (chunks.size() < 40000)
            state.SkipWithError("the pan read fewer than 40,000 distinct chunks");
        else if (mostEntries > Library.cache.capacity)
            state.SkipWithError("the cache held more records than its capacity");
    }
}
BENCHMARK(BM_PanAcross40000Chunks)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("loader_threads")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Writes the world in a child process, so that the generator's memory is not counted in
// this process's peak.
bool WriteWorld()
{
    world = (std::filesystem::temp_directory_path() / ("gelvane-pan-" + std::to_string(getpid())))
                .string();
    const pid_t child = fork();
    if (child == 0) {
        sample::SampleOptions options;
        options.size = WORLD_SIZE;
        sample::SampleReport report;
        _exit(sample::WriteSampleWorld(world, options, &report) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    startHeap = ReadProcessMemory().heap;
    benchmark::Initialize(&argc, argv);
    if (!WriteWorld()) {
        fprintf(stderr, "pan_memory_bench: cannot write the world into %s\n", world.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(world, ec);
    return 0;
}
