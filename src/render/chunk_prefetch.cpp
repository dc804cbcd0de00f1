#include "render/chunk_prefetch.h"

#include "library_state.h"
#include "render/chunk_renderer.h"
#include "world/chunk_load.h"
#include "world/environment.h"
#include "world/pool_slabs.h"
#include "world/prefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace
{

constexpr PrefetchState &prefetch = Library.prefetch;
constexpr PrefetchSync &prefetchSync = Library.prefetchSync;

// Loads and renders jobs first to end - 1 of one span, each against the chunk of the job
// before it when that is its western neighbour: this core has just written that chunk's
// heights, and the walk then has no western column to render.
void LoadSpan(ChunkLoader *loader, int64_t first, int64_t end)
{
    const ChunkData *previous = nullptr;
    for (int64_t i = first; i < end; i++) {
        PrefetchJob &job = prefetch.jobs[i];
        const bool besideWest = previous && job.x > INT32_MIN &&
                                prefetch.jobs[i - 1].x == job.x - 1 &&
                                prefetch.jobs[i - 1].z == job.z;
        ChunkReadResult result;
        job.chunk = LoadChunkAt(loader, job.place, job.x, job.z, &result);
        job.result = uint8_t(result);
        job.west = job.chunk && besideWest ? previous : nullptr;
        if (job.chunk)
            RenderChunk(job.chunk, job.west ? job.west->heightMap : nullptr, prefetch.depth,
                        prefetch.flags, SeedTinted(job.x, job.z, prefetch.flags));
        previous = job.chunk;
    }
}

// Whether a worker may claim the next job: one is left and it lies within the window.
bool JobClaimable()
{
    return prefetch.nextClaim < prefetch.jobCount &&
           prefetch.nextClaim < prefetch.shownTake + prefetch.window;
}

// Whether the jobs the walk waits for are all done; with the lock held.
bool WaitedJobsDone()
{
    for (int64_t i = prefetch.shownTake; i < prefetch.waitEnd; i++)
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
            prefetch.workerSleeps++;
            WaitForSignal(&prefetchSync.windowMoved, &prefetchSync.lock);
            prefetch.idleWorkers--;
        }
        if (prefetch.stopping || prefetch.nextClaim >= prefetch.jobCount)
            return;
        const int64_t first = prefetch.nextClaim;
        const int64_t end = std::min(first + prefetch.span, prefetch.jobCount);
        prefetch.nextClaim = end;
        // The walk wakes one waiting worker; each passes the wake on while spans are left,
        // so that the walk's thread makes one system call however many workers wake.
        if (prefetch.idleWorkers > 0 && JobClaimable())
            RaiseSignal(&prefetchSync.windowMoved);
        UnlockWorkers(&prefetchSync.lock);
        LoadSpan(loader, first, end);
        LockWorkers(&prefetchSync.lock);
        for (int64_t i = first; i < end; i++)
            prefetch.jobs[i].done = 1;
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

// Asks the processor for the lines of chunk's record that hold its stamp and its image.
void PrefetchStampAndImage(const ChunkData *chunk)
{
    if (!chunk)
        return;
    const char *p = reinterpret_cast<const char *>(chunk);
    for (size_t line = 0; line < offsetof(ChunkData, heightMap); line += 64)
        PrefetchRead(p + line);
}

// Shows the workers how far the walk has taken, waits until job nextTake is done, with the
// rest of its span, and learns how many jobs from it on are done, up to a span: the walk
// takes those without the lock and shows its place again at least once per span.
void ReachNextTake()
{
    LockWorkers(&prefetchSync.lock);
    const int64_t take = prefetch.nextTake;
    prefetch.shownTake = take;
    // Waiting workers are woken once a batch of jobs fits the window, instead of at every
    // take: each wake is a system call on the walk's thread.
    if (prefetch.idleWorkers > 0 && take + prefetch.window - prefetch.nextClaim >= prefetch.refill)
        RaiseSignal(&prefetchSync.windowMoved);
    if (!prefetch.jobs[take].done) {
        prefetch.waitEnd = std::min(prefetch.jobCount, (take / prefetch.span + 1) * prefetch.span);
        prefetch.walkWaits = true;
        prefetch.walkSleeps++;
        while (!WaitedJobsDone())
            WaitForSignal(&prefetchSync.jobDone, &prefetchSync.lock);
        prefetch.walkWaits = false;
    }
    const int64_t limit = std::min(prefetch.jobCount, take + prefetch.span);
    int64_t end = take + 1;
    while (end < limit && prefetch.jobs[end].done)
        end++;
    prefetch.takeEnd = end;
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
        jobs[i] = {keys[i].x, keys[i].z, keys[i].place, nullptr, nullptr, 0, CHUNK_ABSENT};
    const int wanted = workers < count ? workers : int(count);
    // Spans short enough that every worker gets a few, so that a small prefetch still
    // spreads over the pool.
    const int64_t span = std::clamp<int64_t>(count / (int64_t(wanted) * 4), 1, PREFETCH_SPAN_MAX);
    LockWorkers(&prefetchSync.lock);
    prefetch.jobs = jobs;
    prefetch.jobCount = count;
    prefetch.span = span;
    prefetch.nextClaim = 0;
    prefetch.nextTake = 0;
    prefetch.takeEnd = 0;
    prefetch.shownTake = 0;
    prefetch.window = int64_t(workers) * PREFETCH_WINDOW_PER_WORKER; // at least four spans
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

int TakePrefetched(int32_t x, int32_t z, ChunkData **chunk, const ChunkData **west,
                   ChunkReadResult *result)
{
    if (!prefetch.jobs || prefetch.nextTake >= prefetch.jobCount)
        return 0;
    PrefetchJob *job = &prefetch.jobs[prefetch.nextTake];
    if (job->x != x || job->z != z)
        return 0;
    if (prefetch.nextTake >= prefetch.takeEnd)
        ReachNextTake();
    *chunk = job->chunk;
    *west = job->west;
    *result = ChunkReadResult(job->result);
    job->chunk = nullptr;
    prefetch.nextTake++;
    Library.prefetchedChunks++;
    // The record after next was written in another core's cache: its stamp and image are
    // asked for now, so that the walk and the row's blit find them close by.
    if (prefetch.nextTake + 1 < prefetch.takeEnd)
        PrefetchStampAndImage(prefetch.jobs[prefetch.nextTake + 1].chunk);
    return 1;
}

void StopPrefetch()
{
    if (!prefetch.jobs)
        return;
    LockWorkers(&prefetchSync.lock);
    prefetch.stopping = true;
    RaiseSignalToAll(&prefetchSync.windowMoved);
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
