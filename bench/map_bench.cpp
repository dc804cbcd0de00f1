// Timings of the map library over a generated world whose region files sit in the page
// cache: whole views drawn cold and warm with one, two and all loading threads, the loader
// and the renderer per chunk, the floors under them (reading and inflating the same
// chunks with zlib and with libdeflate, and a plain copy of the frame), and how the
// cost grows with the size and the zoom of the view.
#include "bench_world.h"
#include "frame_copy.h"
#include "library_state.h"

#include "gelvane.h"
#include "render/chunk_prefetch.h"
#include "render/chunk_renderer.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/chunk_load.h"
#include "world/nbt.h"
#include "world/region.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#if defined(GELVANE_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

namespace
{

std::string gWorld;       // the generated world folder; set in main before any benchmark runs
std::string gSparseWorld; // the same world written sparse, as a played world is
std::string gModernWorld; // the same terrain in the chunk format of 1.18, -64 to 319
int64_t gReads = 0;       // chunks read from disk, counted by CountRead

int CountRead(float)
{
    gReads++;
    return 0;
}

// The loading threads of the next DrawMap: n, or the library's default for 0.
void UseThreads(int n)
{
    Library.knobs.loaderThreads = n;
}

int AllCores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > 16 ? 16 : int(n);
}

struct Pixels {
    explicit Pixels(int w = VIEW_WIDTH, int h = VIEW_HEIGHT)
        : width(w), height(h), bits(size_t(w) * size_t(h) * 4)
    {
    }
    int width, height;
    std::vector<unsigned char> bits;
};

// The RF_ bits of every draw: GELVANE_BENCH_FLAGS as a number (0x300 for variants and
// tints), 0 without it.
int BenchFlags()
{
    static const int flags = [] {
        const char *text = getenv("GELVANE_BENCH_FLAGS");
        return text ? int(strtol(text, nullptr, 0)) : 0;
    }();
    return flags;
}

void DrawView(Pixels &p, double zoom, const std::string &world = gWorld)
{
    DrawMap(world.c_str(), 0.0, 0.0, 255, p.width, p.height, zoom, p.bits.data(), BenchFlags(),
            CountRead);
}

// What the region table did since a draw benchmark began: files opened and read, and paths
// looked at (a stat of a region file or of its folder).
struct FileAccess {
    int64_t opens = Library.regions.opens;
    int64_t reads = Library.regions.reads.load();
    int64_t looks = Library.regions.pathLooks;
};

// The region files opened and read and the paths looked at per iteration since from.
void CountFileAccess(benchmark::State &state, const FileAccess &from)
{
    const double n = double(state.iterations());
    state.counters["opens"] = double(Library.regions.opens - from.opens) / n;
    state.counters["file_reads"] = double(Library.regions.reads.load() - from.reads) / n;
    state.counters["path_looks"] = double(Library.regions.pathLooks - from.looks) / n;
}

// Bytes of the cached records: each header and its pool of sections.
double CachedBytesPerChunk()
{
    if (!Library.cache.buckets)
        return 0;
    double bytes = 0, count = 0;
    for (int b = 0; b < CHUNK_HASH_SIDE * CHUNK_HASH_SIDE; b++)
        for (ChunkNode *n = Library.cache.buckets[b]; n; n = n->next) {
            bytes += double(sizeof(ChunkData) + n->chunk->poolSize);
            count++;
        }
    return count > 0 ? bytes / count : 0;
}

// Processor time of every thread of the process so far, in milliseconds.
// The page faults the process has taken so far that needed no disk: every fresh page the
// draw maps is one of them (a huge page one fault, a small page one each).
int64_t MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt);
}

double ProcessMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Every chunk of the view read from the region files and rendered: the cache is emptied
// before each iteration, outside the timing. process_ms is the processor time of all the
// threads per draw, which a loaded machine stretches far less than the wall time;
// walk_sleeps and worker_sleeps count per draw how often the walk waited for a chunk and a
// worker for room in the window; page_faults the minor faults per draw.
void DrawCold(benchmark::State &state, Pixels &p, double zoom, int threads,
              const std::string &world = gWorld)
{
    UseThreads(threads);
    const FileAccess from;
    double processMs = 0;
    int64_t faults = 0;
    const int64_t walkSleeps = Library.prefetch.walkSleeps;
    const int64_t workerSleeps = Library.prefetch.workerSleeps;
    for (auto _ : state) {
        state.PauseTiming();
        CloseAll();
        gReads = 0;
        const double start = ProcessMilliseconds();
        const int64_t faultsBefore = MinorFaults();
        state.ResumeTiming();
        DrawView(p, zoom, world);
        benchmark::DoNotOptimize(p.bits.data());
        state.PauseTiming();
        faults += MinorFaults() - faultsBefore;
        processMs += ProcessMilliseconds() - start;
        state.ResumeTiming();
    }
    state.counters["process_ms"] = processMs / double(state.iterations());
    state.counters["page_faults"] = double(faults) / double(state.iterations());
    state.counters["walk_sleeps"] =
        double(Library.prefetch.walkSleeps - walkSleeps) / double(state.iterations());
    state.counters["worker_sleeps"] =
        double(Library.prefetch.workerSleeps - workerSleeps) / double(state.iterations());
    CountFileAccess(state, from);
    state.counters["reads"] = double(gReads);
    state.counters["bytes_per_chunk"] = CachedBytesPerChunk();
    state.SetItemsProcessed(int64_t(state.iterations()) * gReads);
    UseThreads(0);
}

// The same view again with every chunk cached and its image current; reads counts the
// chunks a redraw still took from disk.
void DrawWarm(benchmark::State &state, Pixels &p, double zoom, const std::string &world = gWorld)
{
    UseThreads(0);
    CloseAll();
    DrawView(p, zoom, world);
    gReads = 0;
    const FileAccess from;
    for (auto _ : state) {
        DrawView(p, zoom, world);
        benchmark::DoNotOptimize(p.bits.data());
    }
    CountFileAccess(state, from);
    state.counters["reads"] = double(gReads) / double(state.iterations());
}

void BM_DrawMapCold(benchmark::State &state, double zoom, int threads)
{
    Pixels p;
    DrawCold(state, p, zoom, threads < 0 ? AllCores() : threads);
}

// The same cold draw with range(0) loading threads, to find where more threads stop paying.
void BM_DrawMapColdThreads(benchmark::State &state)
{
    Pixels p;
    DrawCold(state, p, 1.0, int(state.range(0)));
}

void BM_DrawMapWarm(benchmark::State &state, double zoom)
{
    Pixels p;
    DrawWarm(state, p, zoom);
}

void BM_DrawMapColdSparse(benchmark::State &state, double zoom, int threads)
{
    Pixels p;
    DrawCold(state, p, zoom, threads < 0 ? AllCores() : threads, gSparseWorld);
}

void BM_DrawMapWarmSparse(benchmark::State &state, double zoom)
{
    Pixels p;
    DrawWarm(state, p, zoom, gSparseWorld);
}

// Width, height and ten times the zoom of a view centred on (0, 0), drawn with all cores.
void BM_ScaleCold(benchmark::State &state)
{
    Pixels p(int(state.range(0)), int(state.range(1)));
    DrawCold(state, p, double(state.range(2)) / 10.0, 0);
}

void BM_ScaleWarm(benchmark::State &state)
{
    Pixels p(int(state.range(0)), int(state.range(1)));
    DrawWarm(state, p, double(state.range(2)) / 10.0);
}

// LoadChunk of each chunk of the zoom-1 view, the record going back as the spare.
void LoadViewChunks(benchmark::State &state, const std::string &world)
{
    std::vector<std::pair<int, int>> chunks = ViewChunks(1.0);
    CloseAll();
    size_t i = 0, failed = 0;
    ChunkReadResult result;
    for (auto _ : state) {
        ChunkData *c = LoadChunk(world.c_str(), chunks[i].first, chunks[i].second, &result);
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

void BM_LoadChunk(benchmark::State &state)
{
    LoadViewChunks(state, gWorld);
}

// RenderChunk at depth 255 with no options of N loaded chunks in turn, every (1,024 / N)-th
// of the view's first 1,024, each with its western neighbour's height map where that chunk
// is loaded. The 1,024 chunks mostly come from memory; 8 stay in the core's cache, as a
// chunk's sections do in a cold draw right after its load, and lie far enough apart to
// hold land and sea.
void BM_RenderChunk(benchmark::State &state)
{
    const std::vector<std::pair<int, int>> view = ViewChunks(1.0);
    const size_t step = size_t(1024 / state.range(0));
    std::vector<ChunkData *> chunks, loaded;
    std::vector<const int16_t *> wests;
    const auto load = [&](size_t at) {
        ChunkReadResult result;
        ChunkData *c = LoadChunk(gWorld.c_str(), view[at].first, view[at].second, &result);
        if (c)
            loaded.push_back(c);
        return c;
    };
    BuildLightPalette();
    for (size_t at = 0; at < view.size() && int64_t(chunks.size()) < state.range(0); at += step) {
        const bool westLoaded = at > 0 && view[at - 1].second == view[at].second;
        ChunkData *west = nullptr;
        if (westLoaded && step == 1) {
            west = chunks.back();
        } else if (westLoaded && (west = load(at - 1)) != nullptr) {
            RenderChunk(west, nullptr, 255, 0, false);
        }
        ChunkData *c = load(at);
        if (!c || (westLoaded && !west)) {
            state.SkipWithError("a chunk of the view failed to load");
            break;
        }
        chunks.push_back(c);
        wests.push_back(west ? west->heightMap : nullptr);
    }
    size_t i = 0;
    for (auto _ : state) {
        RenderChunk(chunks[i], wests[i], 255, 0, false);
        benchmark::DoNotOptimize(chunks[i]->image);
        i = (i + 1) % chunks.size();
    }
    for (ChunkData *c : loaded)
        FreeChunk(c);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

int64_t ReadSectors(int x, int z, std::vector<unsigned char> &sectors);

// What the loader does past the inflate, alone: the parse of a chunk's NBT and the copy of
// its sections into a record's pool, over the first N chunks of the view inflated
// beforehand, in turn into one record. With 8 chunks their NBT stays in the core's cache,
// as a chunk's does right after its inflate; with 1,024 it comes from memory.
void BM_ParseAndStore(benchmark::State &state)
{
    std::vector<std::pair<int, int>> view = ViewChunks(1.0);
    std::vector<std::vector<unsigned char>> nbts;
    std::vector<unsigned char> sectors(REGION_BUFFER_SIZE);
    for (size_t i = 0; i < view.size() && int64_t(nbts.size()) < state.range(0); i++) {
        const int64_t length = ReadSectors(view[i].first, view[i].second, sectors);
        std::vector<unsigned char> nbt(INFLATE_BUFFER_SIZE);
        uLongf produced = uLongf(nbt.size());
        if (length < 0 ||
            uncompress(nbt.data(), &produced, sectors.data() + 5, uLong(length)) != Z_OK) {
            state.SkipWithError("a chunk of the view could not be read or inflated");
            return;
        }
        nbt.resize(produced);
        nbts.push_back(std::move(nbt));
    }
    ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    if (!chunk) {
        state.SkipWithError("out of memory");
        return;
    }
    ClearChunkSections(chunk);
    size_t i = 0, failed = 0;
    for (auto _ : state) {
        int32_t cursor = 0;
        const std::vector<unsigned char> &nbt = nbts[i];
        if (!ParseChunk(NbtMemoryReader(nbt.data(), int32_t(nbt.size()), &cursor), chunk))
            failed++;
        benchmark::DoNotOptimize(chunk->pool);
        i = (i + 1) % nbts.size();
    }
    FreeChunk(chunk);
    if (failed)
        state.SkipWithError("a chunk of the view failed to parse");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Reads chunk (x, z)'s sectors into sectors with the loader's two reads and returns the
// length of its zlib data, or -1.
int64_t ReadSectors(int x, int z, std::vector<unsigned char> &sectors)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/region/r.%d.%d.mca", gWorld.c_str(), x >> 5, z >> 5);
    FILE *f = std::fopen(path, "rb");
    if (f)
        setvbuf(f, nullptr, _IONBF, 0);
    unsigned char entry[4];
    bool ok = f && std::fseek(f, ((z & 31) * 32 + (x & 31)) * 4, SEEK_SET) == 0 &&
              std::fread(entry, 1, 4, f) == 4;
    long first = ok ? long(entry[0]) << 16 | long(entry[1]) << 8 | entry[2] : 0;
    size_t got = 0;
    if (ok && first != 0 && std::fseek(f, first * REGION_SECTOR_SIZE, SEEK_SET) == 0)
        got = std::fread(sectors.data(), 1, size_t(entry[3]) * REGION_SECTOR_SIZE, f);
    if (f)
        std::fclose(f);
    int64_t length =
        got >= 5 ? int64_t(sectors[0]) << 24 | sectors[1] << 16 | sectors[2] << 8 | sectors[3] : 0;
    return length < 1 || uint64_t(length) + 4 > got ? -1 : length - 1;
}

#if defined(GELVANE_HAVE_LIBDEFLATE)
// A region file kept open from one chunk to the next while they share it, as the loader
// keeps it during a walk, with the location table it read when it opened the file.
struct HeldRegion {
    std::string path;
    int fd = -1;
    unsigned char table[REGION_SECTOR_SIZE];
    ssize_t tableLength = 0;
    ~HeldRegion()
    {
        if (fd >= 0)
            close(fd);
    }
};

// ReadSectors with the file held open, its location table read once, and each chunk's
// sectors read with one pread, which costs an open and a read of the table per region
// file instead of an open, two seeks, two reads and a close per chunk.
int64_t ReadSectorsHeld(int x, int z, std::vector<unsigned char> &sectors, HeldRegion &held,
                        const std::string &world = gWorld)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/region/r.%d.%d.mca", world.c_str(), x >> 5, z >> 5);
    if (held.fd < 0 || held.path != path) {
        if (held.fd >= 0)
            close(held.fd);
        held.path = path;
        held.fd = open(path, O_RDONLY | O_CLOEXEC);
        held.tableLength = held.fd < 0 ? 0 : pread(held.fd, held.table, sizeof held.table, 0);
    }
    const int entry = ((z & 31) * 32 + (x & 31)) * 4;
    if (held.fd < 0 || entry + 4 > held.tableLength)
        return -1;
    const unsigned char *e = held.table + entry;
    const off_t first = off_t(e[0]) << 16 | off_t(e[1]) << 8 | e[2];
    const ssize_t got = first == 0
                            ? 0
                            : pread(held.fd, sectors.data(), size_t(e[3]) * REGION_SECTOR_SIZE,
                                    first * REGION_SECTOR_SIZE);
    int64_t length =
        got >= 5 ? int64_t(sectors[0]) << 24 | sectors[1] << 16 | sectors[2] << 8 | sectors[3] : 0;
    return length < 1 || length + 4 > got ? -1 : length - 1;
}
#endif

// The floor: for each chunk of the zoom-1 view, open its region file, read the location
// entry and the chunk's sectors in two reads, and inflate them with zlib in one call into
// a buffer that holds any chunk, with nothing else.
void BM_ReadAndInflate(benchmark::State &state)
{
    std::vector<std::pair<int, int>> chunks = ViewChunks(1.0);
    std::vector<unsigned char> sectors(REGION_BUFFER_SIZE), out(INFLATE_BUFFER_SIZE);
    z_stream z{};
    inflateInit(&z);
    size_t i = 0, failed = 0;
    for (auto _ : state) {
        auto [x, zc] = chunks[i];
        i = (i + 1) % chunks.size();
        const int64_t length = ReadSectors(x, zc, sectors);
        if (length < 0) {
            failed++;
            continue;
        }
        inflateReset(&z);
        z.next_in = sectors.data() + 5;
        z.avail_in = uInt(length);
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

#if defined(GELVANE_HAVE_LIBDEFLATE)
// Reads each chunk of the zoom-1 view with read (its sectors into the buffer, returning
// the zlib data's length or -1) and inflates it with libdeflate's whole-buffer decompressor.
template <typename Read> void ReadAndInflateWithLibdeflate(benchmark::State &state, Read read)
{
    std::vector<std::pair<int, int>> chunks = ViewChunks(1.0);
    std::vector<unsigned char> sectors(REGION_BUFFER_SIZE), out(INFLATE_BUFFER_SIZE);
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    size_t i = 0, failed = 0;
    for (auto _ : state) {
        auto [x, zc] = chunks[i];
        i = (i + 1) % chunks.size();
        const int64_t length = read(x, zc, sectors);
        size_t produced = 0;
        if (length < 0 ||
            libdeflate_zlib_decompress(d, sectors.data() + 5, size_t(length), out.data(),
                                       out.size(), &produced) != LIBDEFLATE_SUCCESS)
            failed++;
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    if (failed)
        state.SkipWithError("a chunk of the view could not be read or inflated");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same floor with libdeflate's whole-buffer zlib decompressor.
void BM_ReadAndInflateLibdeflate(benchmark::State &state)
{
    ReadAndInflateWithLibdeflate(state, ReadSectors);
}
BENCHMARK(BM_ReadAndInflateLibdeflate)->Unit(benchmark::kMicrosecond);

// The libdeflate floor with each region file held open while the view's chunks come from
// it, as the loader reads them.
void BM_ReadAndInflateLibdeflateHeld(benchmark::State &state)
{
    HeldRegion held;
    ReadAndInflateWithLibdeflate(state, [&held](int x, int z, std::vector<unsigned char> &s) {
        return ReadSectorsHeld(x, z, s, held);
    });
}
BENCHMARK(BM_ReadAndInflateLibdeflateHeld)->Unit(benchmark::kMicrosecond);
#endif

// The zoom-1 view over the world of 1.18: every section's palette named and its indices
// unpacked, against the same floor over its own chunks.
void BM_DrawMapColdModern(benchmark::State &state, double zoom, int threads)
{
    Pixels p;
    DrawCold(state, p, zoom, threads < 0 ? AllCores() : threads, gModernWorld);
}

void BM_DrawMapWarmModern(benchmark::State &state, double zoom)
{
    Pixels p;
    DrawWarm(state, p, zoom, gModernWorld);
}

#if defined(GELVANE_HAVE_LIBDEFLATE)
void BM_ReadAndInflateLibdeflateHeldModern(benchmark::State &state)
{
    HeldRegion held;
    ReadAndInflateWithLibdeflate(state, [&held](int x, int z, std::vector<unsigned char> &s) {
        return ReadSectorsHeld(x, z, s, held, gModernWorld);
    });
}
BENCHMARK(BM_ReadAndInflateLibdeflateHeldModern)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(BM_DrawMapColdModern, zoom_1_threads_1, 1.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapColdModern, zoom_1_threads_all, 1.0, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarmModern, zoom_1, 1.0)->Unit(benchmark::kMillisecond);

// A chunk of 1.18 loaded into a record that is used again, so that no fresh page is touched:
// the walk, the palettes and the indices against the floor per chunk.
void BM_LoadChunkModern(benchmark::State &state)
{
    LoadViewChunks(state, gModernWorld);
}
BENCHMARK(BM_LoadChunkModern)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_1_threads_1, 1.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_1_threads_2, 1.0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_1_threads_all, 1.0, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarm, zoom_1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMapColdThreads)->DenseRange(4, 16, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapColdSparse, zoom_1_threads_1, 1.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapColdSparse, zoom_1_threads_all, 1.0, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarmSparse, zoom_1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarmSparse, zoom_1_16, 0.0625)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_2_5_threads_1, 2.5, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapCold, zoom_2_5_threads_all, 2.5, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawMapWarm, zoom_2_5, 2.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderChunk)->Arg(1024)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndStore)->Arg(8)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndInflate)->Unit(benchmark::kMicrosecond);

void ScaleArgs(benchmark::internal::Benchmark *b)
{
    for (int zoom10 : {10, 25, 100})
        for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}, {2560, 1440}, {3840, 2160}})
            b->Args({w, h, zoom10});
}
BENCHMARK(BM_ScaleCold)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScaleWarm)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char *kept = getenv("GELVANE_BENCH_WORLD");
    const char *keptSparse = getenv("GELVANE_BENCH_SPARSE_WORLD");
    const char *keptModern = getenv("GELVANE_BENCH_MODERN_WORLD");
    gWorld = kept ? std::string(kept) : MakeBenchWorld(false);
    gSparseWorld = keptSparse ? std::string(keptSparse) : MakeBenchWorld(true);
    gModernWorld = keptModern ? std::string(keptModern) : MakeModernBenchWorld();
    if (gWorld.empty() || gSparseWorld.empty() || gModernWorld.empty()) {
        std::fprintf(stderr, "map_bench: cannot write the benchmark world\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    if (!kept)
        RemoveBenchWorld(gWorld);
    if (!keptSparse)
        RemoveBenchWorld(gSparseWorld);
    if (!keptModern)
        RemoveBenchWorld(gModernWorld);
    return 0;
}
