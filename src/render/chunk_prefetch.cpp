#include "render/chunk_prefetch.h"

#include "gelvane.h"
#include "render/chunk_renderer.h"

#include <cstdlib>

PrefetchState prefetch;
int64_t prefetchedChunks = 0;
int loaderThreadsOverride = 0;
ChunkLoader workerLoaders[MAX_LOADER_THREADS];

namespace
{

// Loads chunk (x, z) into a fresh record and renders it without its neighbour; null
// when it cannot be read or no record can be had.
ChunkData *LoadAndRender(ChunkLoader *loader, int32_t x, int32_t z)
{
    if (!ReadRegionChunkWith(loader, prefetch.dir, x, z))
        return nullptr;
    ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    if (!chunk)
        return nullptr;
    ClearChunkSections(chunk);
    if (!StoreChunk(loader->scratch, chunk)) {
        FreeChunk(chunk);
        return nullptr;
    }
    chunk->renderDepth = -1;
    const uint32_t flags = prefetch.flags;
    const bool selected =
        (flags & (RF_SEED_CHUNKS | RF_NETHER | RF_END)) == RF_SEED_CHUNKS && SeedChunkTest(x, z);
    RenderChunk(chunk, nullptr, prefetch.depth, flags, selected);
    return chunk;
}

void RunWorker(int index)
{
    ChunkLoader *loader = &workerLoaders[index];
    std::unique_lock<std::mutex> hold(prefetch.lock);
    for (;;) {
        prefetch.workReady.wait(hold, [] {
            return prefetch.stopping || prefetch.nextClaim >= prefetch.jobCount ||
                   prefetch.nextClaim < prefetch.nextTake + prefetch.window;
        });
        if (prefetch.stopping || prefetch.nextClaim >= prefetch.jobCount)
            return;
        PrefetchJob *job = &prefetch.jobs[prefetch.nextClaim++];
        hold.unlock();
        ChunkData *chunk = LoadAndRender(loader, job->x, job->z);
        hold.lock();
        job->chunk = chunk;
        job->done = 1;
        prefetch.jobDone.notify_one();
    }
}

} // namespace

int LoaderThreadCount()
{
    if (loaderThreadsOverride > 0)
        return loaderThreadsOverride < MAX_LOADER_THREADS ? loaderThreadsOverride
                                                          : MAX_LOADER_THREADS;
    int count = 0;
    const char *text = getenv("GELVANE_THREADS");
    if (text && *text) {
        char *end = nullptr;
        const long n = strtol(text, &end, 10);
        if (*end == '\0')
            count = n < 1 ? 1 : n > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : int(n);
    }
    if (count == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        count = cores < 1 ? 1 : cores > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : int(cores);
    }
    return count;
}

int StartPrefetch(const char *dir, const ChunkKey *keys, int64_t count, int workers, int depth,
                  uint32_t flags)
{
    if (count <= 0 || workers < 1)
        return 0;
    PrefetchJob *jobs = static_cast<PrefetchJob *>(malloc(size_t(count) * sizeof(PrefetchJob)));
    if (!jobs)
        return 0;
    for (int64_t i = 0; i < count; i++)
        jobs[i] = {keys[i].x, keys[i].z, nullptr, 0};
    prefetch.jobs = jobs;
    prefetch.jobCount = count;
    prefetch.nextClaim = 0;
    prefetch.nextTake = 0;
    prefetch.window = int64_t(workers) * PREFETCH_WINDOW_PER_WORKER;
    prefetch.stopping = false;
    prefetch.dir = dir;
    prefetch.depth = depth;
    prefetch.flags = flags;
    prefetch.workerCount = 0;
    const int wanted = workers < count ? workers : int(count);
    for (int i = 0; i < wanted; i++) {
        prefetch.workers[i] = std::thread(RunWorker, i);
        prefetch.workerCount++;
    }
    return 1;
}

int TakePrefetched(int32_t x, int32_t z, ChunkData **chunk)
{
    if (!prefetch.jobs || prefetch.nextTake >= prefetch.jobCount)
        return 0;
    PrefetchJob *job = &prefetch.jobs[prefetch.nextTake];
    if (job->x != x || job->z != z)
        return 0;
    std::unique_lock<std::mutex> hold(prefetch.lock);
    prefetch.jobDone.wait(hold, [job] { return job->done != 0; });
    *chunk = job->chunk;
    job->chunk = nullptr;
    prefetch.nextTake++;
    prefetchedChunks++;
    prefetch.workReady.notify_one(); // one more job fits the window
    return 1;
}

void StopPrefetch()
{
    if (!prefetch.jobs)
        return;
    {
        std::lock_guard<std::mutex> hold(prefetch.lock);
        prefetch.stopping = true;
    }
    prefetch.workReady.notify_all();
    for (int i = 0; i < prefetch.workerCount; i++)
        prefetch.workers[i].join();
    for (int64_t i = prefetch.nextTake; i < prefetch.jobCount; i++)
        FreeChunk(prefetch.jobs[i].chunk);
    free(prefetch.jobs);
    prefetch.jobs = nullptr;
    prefetch.jobCount = 0;
    prefetch.workerCount = 0;
}
