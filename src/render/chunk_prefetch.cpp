#include "render/chunk_prefetch.h"

#include "library_state.h"
#include "render/chunk_renderer.h"
#include "world/chunk_load.h"
#include "world/environment.h"
#include "world/pool_slabs.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr PrefetchState &prefetch = Library.prefetch;
constexpr PrefetchSync &prefetchSync = Library.prefetchSync;

// Loads chunk (x, z) into a fresh record and renders it without its neighbour; null
// when it cannot be read or no record can be had.
ChunkData *LoadAndRender(ChunkLoader *loader, const PrefetchJob &job, ChunkReadResult *result)
{
    const int32_t x = job.x, z = job.z;
    ChunkData *chunk = LoadChunkAt(loader, job.place, x, z, result);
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

// Whether the jobs the walk waits for are all done; with the lock held.
bool WaitedJobsDone()
{
    for (int64_t i = prefetch.nextTake; i < prefetch.waitEnd; i++)
        if (!prefetch.jobs[i].done)
            return false;
    return true;
}

// Serves the jobs of one prefetch until they run out or the walk is over; called and
// returning with the lock held.
void ServeRound(ChunkLoader *loader)
{
    for (;;) {
        while (!prefetch.stopping && prefetch.nextClaim < prefetch.jobCount && !JobClaimable()) {
            prefetch.idleWorkers++;
            WaitForSignal(&prefetchSync.workReady, &prefetchSync.lock);
            prefetch.idleWorkers--;
        }
        if (prefetch.stopping || prefetch.nextClaim >= prefetch.jobCount)
            return;
        PrefetchJob *job = &prefetch.jobs[prefetch.nextClaim++];
        UnlockWorkers(&prefetchSync.lock);
        ChunkReadResult result;
        ChunkData *chunk = LoadAndRender(loader, *job, &result);
        LockWorkers(&prefetchSync.lock);
        job->chunk = chunk;
        job->result = uint8_t(result);
        job->done = 1;
        if (prefetch.walkWaits && WaitedJobsDone())
            RaiseSignal(&prefetchSync.jobDone);
    }
}

// A worker sleeps until a prefetch counts it among its workers, serves it, gives up what it
// holds so that nothing of it outlasts the DrawMap, and sleeps again.
void RunWorker(int index)
{
    ChunkLoader *loader = &Library.workerLoaders[index];
    int64_t served = 0; // the last round this worker took part in
    LockWorkers(&prefetchSync.lock);
    for (;;) {
        while (!prefetch.quitting && (prefetch.round == served || index >= prefetch.activeWorkers))
            WaitForSignal(&prefetchSync.workReady, &prefetchSync.lock);
        if (prefetch.quitting)
            break;
        served = prefetch.round;
        ServeRound(loader);
        UnlockWorkers(&prefetchSync.lock);
        LeaveFillSlab(&loader->fillSlab);
        LeaveFillSlab(&loader->blockFillSlab);
        LockWorkers(&prefetchSync.lock);
        if (--prefetch.busyWorkers == 0)
            RaiseSignal(&prefetchSync.parked);
    }
    UnlockWorkers(&prefetchSync.lock);
}

} // namespace

int LoaderThreadCount()
{
    const int knob = Library.knobs.loaderThreads;
    if (knob > 0)
        return knob < MAX_LOADER_THREADS ? knob : MAX_LOADER_THREADS;
    int count = 0;
    long n = 0;
    if (EnvironmentNumber("GELVANE_THREADS", &n))
        count = n < 1 ? 1 : n > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : int(n);
    if (count == 0) {
        const int cores = ProcessorCount();
        count = cores > MAX_LOADER_THREADS ? MAX_LOADER_THREADS : cores;
    }
    return count;
}

int StartPrefetch(const PrefetchKey *keys, int64_t count, int workers, int depth, uint32_t flags)
{
    if (count <= 1 || workers < 1)
        return 0;
    PrefetchJob *jobs = static_cast<PrefetchJob *>(malloc(size_t(count) * sizeof(PrefetchJob)));
    if (!jobs)
        return 0;
    for (int64_t i = 0; i < count; i++)
        jobs[i] = {keys[i].x, keys[i].z, keys[i].place, nullptr, 0, CHUNK_ABSENT};
    const int wanted = workers < count ? workers : int(count);
    LockWorkers(&prefetchSync.lock);
    prefetch.jobs = jobs;
    prefetch.jobCount = count;
    prefetch.nextClaim = 0;
    prefetch.nextTake = 0;
    prefetch.window = int64_t(workers) * PREFETCH_WINDOW_PER_WORKER;
    prefetch.refill = prefetch.window / 4;
    prefetch.idleWorkers = 0;
    prefetch.walkWaits = false;
    prefetch.stopping = false;
    prefetch.depth = depth;
    prefetch.flags = flags;
    prefetch.round++;
    // New threads find the round begun and join it without a signal.
    while (prefetch.poolSize < wanted &&
           StartWorker(&prefetch.workers[prefetch.poolSize], RunWorker, prefetch.poolSize)) {
        prefetch.poolSize++;
        prefetch.threadsStarted++;
    }
    prefetch.activeWorkers = wanted < prefetch.poolSize ? wanted : prefetch.poolSize;
    prefetch.busyWorkers = prefetch.activeWorkers;
    if (prefetch.activeWorkers > 0)
        RaiseSignalToAll(&prefetchSync.workReady);
    UnlockWorkers(&prefetchSync.lock);
    if (prefetch.activeWorkers == 0) {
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
    if (!job->done) {
        // The jobs claimed beside this one finish about when it does.
        const int64_t inFlight = prefetch.nextTake + prefetch.activeWorkers;
        prefetch.waitEnd = std::max(prefetch.nextTake + 1, std::min(prefetch.nextClaim, inFlight));
        prefetch.walkWaits = true;
        while (!WaitedJobsDone())
            WaitForSignal(&prefetchSync.jobDone, &prefetchSync.lock);
        prefetch.walkWaits = false;
    }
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
    while (prefetch.busyWorkers > 0)
        WaitForSignal(&prefetchSync.parked, &prefetchSync.lock);
    prefetch.activeWorkers = 0;
    UnlockWorkers(&prefetchSync.lock);
    for (int64_t i = prefetch.nextTake; i < prefetch.jobCount; i++)
        FreeChunk(prefetch.jobs[i].chunk);
    free(prefetch.jobs);
    prefetch.jobs = nullptr;
    prefetch.jobCount = 0;
}

void StopWorkerPool()
{
    LockWorkers(&prefetchSync.lock);
    prefetch.quitting = true;
    RaiseSignalToAll(&prefetchSync.workReady);
    UnlockWorkers(&prefetchSync.lock);
    for (int i = 0; i < prefetch.poolSize; i++)
        JoinWorker(&prefetch.workers[i]);
    LockWorkers(&prefetchSync.lock);
    prefetch.poolSize = 0;
    prefetch.quitting = false;
    UnlockWorkers(&prefetchSync.lock);
}
