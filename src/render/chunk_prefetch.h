// Loads the chunks that a view's grid lacks on worker threads, a bounded window ahead of
// DrawMap's in-order walk, and hands each to the walk when it reaches it. A worker takes a
// span of jobs at a time and renders each chunk against the one it loaded just before
// when that is its western neighbour, so that the walk renders no western column for it.
// Only the walk touches the cache, calls the progress function and inserts chunks, so all
// of that happens on the calling thread in grid order, as without workers. The workers are
// started by the first prefetch that needs them and sleep between prefetches until CloseAll.
#ifndef GELVANE_CHUNK_PREFETCH_H
#define GELVANE_CHUNK_PREFETCH_H

#include "world/chunk_cache.h"
#include "world/region.h"
#include "world/worker_threads.h"

#include <cstdint>

constexpr int MAX_LOADER_THREADS = 16;
constexpr int PREFETCH_WINDOW_PER_WORKER = 64; // loaded chunks in flight per worker
constexpr int64_t PREFETCH_SPAN_MAX = 16;      // jobs a worker claims at once, at most

// One chunk to load: its coordinates and, once done, its record (null when it could not
// be read), rendered against west, and what the read found.
struct PrefetchJob {
    int32_t x;
    int32_t z;
    ChunkPlace place; // where the region table found the chunk
    ChunkData *chunk;
    const ChunkData *west; // the record of the job before, its western neighbour, whose
                           // heights column 0 was rendered against; null for none
    uint8_t done;
    uint8_t result; // a ChunkReadResult
};

// The lock over PrefetchState and the signals its waiters wait on; static.
struct PrefetchSync {
    WorkerLock lock = WORKER_LOCK_INIT;
    WorkerSignal workReady = WORKER_SIGNAL_INIT;   // a prefetch began or the pool ends
    WorkerSignal windowMoved = WORKER_SIGNAL_INIT; // a span came into the window, or the walk
                                                   // is over
    WorkerSignal jobDone = WORKER_SIGNAL_INIT;     // the job the walk waits for is done
    WorkerSignal parked = WORKER_SIGNAL_INIT;      // the last worker of a prefetch went to sleep
};

// The jobs of the DrawMap under way and the workers that run them. Jobs are claimed in
// order, span at a time, and at most window of them beyond the last one taken that the
// walk has shown the workers.
struct PrefetchState {
    WorkerThread workers[MAX_LOADER_THREADS]; // the pool: workers 0 to poolSize - 1 run
    int poolSize;
    int64_t threadsStarted; // threads the pool started since the process began, for tests
    int64_t round;          // prefetches begun since the process began
    int64_t walkSleeps;     // times the walk slept until a job was done, since the process
                            // began, for benchmarks
    int64_t workerSleeps;   // times a worker slept until the window moved, the same
    int activeWorkers;      // workers 0 to activeWorkers - 1 serve the current round
    int busyWorkers;        // of them, those not yet back to sleep
    bool quitting;          // the pool ends: every worker returns
    bool closeAfterDraw;    // CloseAll came during a prefetch: the pool ends and the region
                            // files close after the draw
    PrefetchJob *jobs;
    int64_t jobCount;
    int64_t span;      // jobs claimed together: spans begin at multiples of it
    int64_t nextClaim; // first job no worker has claimed
    int64_t nextTake;  // first job the walk has not taken; the walk's own, read without lock
    int64_t takeEnd;   // jobs nextTake to takeEnd - 1 are known done; the walk's own
    int64_t shownTake; // nextTake when the walk last took the lock: where the window starts
    int64_t window;
    int64_t refill;  // free places in the window at which waiting workers are woken
    int idleWorkers; // workers waiting for the window to move: each woken one wakes the next
    bool walkWaits;  // the walk waits for jobs shownTake to waitEnd - 1
    int64_t waitEnd; // the end of the jobs the walk waits for: the span of shownTake
    bool stopping;
    int depth;
    uint32_t flags;
};

// The number of loading threads for a DrawMap: the knob loaderThreads when set, else
// GELVANE_THREADS when it holds a number, else the machine's cores, limited to 1 to
// MAX_LOADER_THREADS. 1 loads on the calling thread.
int LoaderThreadCount();

// One chunk for the workers: its coordinates and where it lies.
struct PrefetchKey {
    int32_t x;
    int32_t z;
    ChunkPlace place;
};

// Has workers threads of the pool, started now where it has fewer, load the count chunks
// of keys, in that order, and render each at depth with flags; keys are copied. 0 when
// nothing could be started, or for a single chunk, which the walk would only wait for, in
// which case the walk loads everything itself.
int StartPrefetch(const PrefetchKey *keys, int64_t count, int workers, int depth, uint32_t flags);

// When the next job not yet taken is chunk (x, z): waits until it is done, and with it the
// rest of its span, so that one wake-up hands over several; hands over its record (null
// when it failed to load), the record of its western neighbour that its column 0 was
// rendered against (null when it was rendered without one) and what the read found, and
// returns 1. Otherwise returns 0. The lock is taken about once per span.
int TakePrefetched(int32_t x, int32_t z, ChunkData **chunk, const ChunkData **west,
                   ChunkReadResult *result);

// Ends the prefetch: stops the workers, waits until each is asleep again, its fill slabs
// given up, and frees every record not taken.
void StopPrefetch();

// Ends the pool: wakes every worker to return and joins it; the next prefetch starts new
// ones. No prefetch may run.
void StopWorkerPool();

#endif
