#include "render/chunk_prefetch.h"

#include "library_state.h"
#include "render/chunk_renderer.h"
#include "world/chunk_load.h"
#include "world/pool_slabs.h"

#include <cstdlib>

namespace
{

constexpr PrefetchState &prefetch = Library.prefetch;
constexpr PrefetchSync &prefetchSync = Library.prefetchSync;

// Loads chunk (x, z) into a fresh record and renders it without its neighbour; null
// when it cannot be read or no record can be had.
ChunkData *LoadAndRender(ChunkLoader *loader, int32_t x, int32_t z, ChunkReadResult *result)
{
    ChunkData *chunk = LoadChunk(loader, prefetch.dir, x, z, result);
    if (chunk)
        RenderChunk(chunk, nullptr, prefetch.depth, prefetch.flags,
                    SeedTinted(x, z, prefetch.flags));
    return chunk;
}

// Whether a worker may claim the next job: one is left and it lies within the window.
bool JobClaimable()
{
    return prefetch.nextClaim < prefetch.jobCount &&
           prefetch.nextClaim < prefetch.nextTake + prefetch.window;
}

void RunWorker(int index)
{
    ChunkLoader *loader = &Library.workerLoaders[index];
    LockWorkers(&prefetchSync.lock);
    for (;;) {
        while (!prefetch.stopping && prefetch.nextClaim < prefetch.jobCount && !JobClaimable()) {
            prefetch.idleWorkers++;
            WaitForSignal(&prefetchSync.workReady, &prefetchSync.lock);
            prefetch.idleWorkers--;
        }
        if (prefetch.stopping || prefetch.nextClaim >= prefetch.jobCount)
            break;
        PrefetchJob *job = &prefetch.jobs[prefetch.nextClaim++];
        UnlockWorkers(&prefetchSync.lock);
        ChunkReadResult result;
        ChunkData *chunk = LoadAndRender(loader, job->x, job->z, &result);
        LockWorkers(&prefetchSync.lock);
        job->chunk = chunk;
        job->result = uint8_t(result);
        job->done = 1;
        if (prefetch.walkWaits && job == &prefetch.jobs[prefetch.nextTake])
            RaiseSignal(&prefetchSync.jobDone);
    }
    UnlockWorkers(&prefetchSync.lock);
    ReleaseRegionFile(loader);
    LeaveFillSlab(&loader->fillSlab);
    LeaveFillSlab(&loader->blockFillSlab);
}

} // namespace

int LoaderThreadCount()
{
    const int knob = Library.knobs.loaderThreads;
    if (knob > 0)
        return knob < MAX_LOADER_THREADS ? knob : MAX_LOADER_THREADS;
    int count = 0;
    const char *text = getenv("GELVANE_THREADS");
    if (text && *text) {
        char *end = nullptr;
        const long n = strtol(text, &end, 10);
        if (*end == '\0')
            count = n < 1 ? 1 : n > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : int(n);
    }
    if (count == 0) {
        const int cores = ProcessorCount();
        count = cores > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : cores;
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
        jobs[i] = {keys[i].x, keys[i].z, nullptr, 0, CHUNK_ABSENT};
    prefetch.jobs = jobs;
    prefetch.jobCount = count;
    prefetch.nextClaim = 0;
    prefetch.nextTake = 0;
    prefetch.window = int64_t(workers) * PREFETCH_WINDOW_PER_WORKER;
    prefetch.refill = prefetch.window / 4;
    prefetch.idleWorkers = 0;
    prefetch.walkWaits = false;
    prefetch.stopping = false;
    prefetch.dir = dir;
    prefetch.depth = depth;
    prefetch.flags = flags;
    prefetch.workerCount = 0;
    const int wanted = workers < count ? workers : int(count);
    while (prefetch.workerCount < wanted &&
           StartWorker(&prefetch.workers[prefetch.workerCount], RunWorker, prefetch.workerCount))
        prefetch.workerCount++;
    if (prefetch.workerCount == 0) {
        free(jobs);
        prefetch.jobs = nullptr;
        prefetch.jobCount = 0;
        return 0;
    }
    return 1;
}

int TakePrefetched(int32_t x, int32_t z, ChunkData **chunk, ChunkReadResult *result)
{
    if (!prefetch.jobs || prefetch.nextTake >= prefetch.jobCount)
        return 0;
    PrefetchJob *job = &prefetch.jobs[prefetch.nextTake];
    if (job->x != x || job->z != z)
        return 0;
    LockWorkers(&prefetchSync.lock);
    while (!job->done) {
        prefetch.walkWaits = true;
        WaitForSignal(&prefetchSync.jobDone, &prefetchSync.lock);
    }
    prefetch.walkWaits = false;
    *chunk = job->chunk;
    *result = ChunkReadResult(job->result);
    job->chunk = nullptr;
    prefetch.nextTake++;
    Library.prefetchedChunks++;
    // Waiting workers are woken together once a batch of jobs fits the window, instead of
    // one per take: each wake is a system call on the walk's thread.
    if (prefetch.idleWorkers > 0 &&
        prefetch.nextTake + prefetch.window - prefetch.nextClaim >= prefetch.refill)
        RaiseSignalToAll(&prefetchSync.workReady);
    UnlockWorkers(&prefetchSync.lock);
    return 1;
}

void StopPrefetch()
{
    if (!prefetch.jobs)
        return;
    LockWorkers(&prefetchSync.lock);
    prefetch.stopping = true;
    RaiseSignalToAll(&prefetchSync.workReady);
    UnlockWorkers(&prefetchSync.lock);
    for (int i = 0; i < prefetch.workerCount; i++)
        JoinWorker(&prefetch.workers[i]);
    for (int64_t i = prefetch.nextTake; i < prefetch.jobCount; i++)
        FreeChunk(prefetch.jobs[i].chunk);
    free(prefetch.jobs);
    prefetch.jobs = nullptr;
    prefetch.jobCount = 0;
    prefetch.workerCount = 0;
}
