// Loads the chunks that a view's grid lacks on worker threads, a bounded window ahead of
// DrawMap's in-order walk, and hands each to the walk when it reaches it. Only the walk
// touches the cache, calls the progress function and inserts chunks, so all of that
// happens on the calling thread in grid order, as without workers. The workers are started
// by the first prefetch that needs them and sleep between prefetches until CloseAll.
#ifndef GELVANE_CHUNK_PREFETCH_H
#define GELVANE_CHUNK_PREFETCH_H

#include "world/chunk_cache.h"
#include "world/region.h"
#include "world/worker_threads.h"

#include <cstdint>

constexpr int MAX_LOADER_THREADS = 16;
constexpr int PREFETCH_WINDOW_PER_WORKER = 32; // loaded chunks in flight per worker

// One chunk to load: its coordinates and, once done, its record (null when it could not
// be read), rendered without its western neighbour, and what the read found.
struct PrefetchJob {
    int32_t x;
    int32_t z;
    ChunkPlace place; // where the region table found the chunk
    ChunkData *chunk;
    uint8_t done;
    uint8_t result; // a ChunkReadResult
};

// The lock over PrefetchState and the signals its waiters wait on; static.
struct PrefetchSync {
    WorkerLock lock = WORKER_LOCK_INIT;
    WorkerSignal workReady = WORKER_SIGNAL_INIT; // a prefetch began, a job came into the
                                                 // window, the walk is over or the pool ends
    WorkerSignal jobDone = WORKER_SIGNAL_INIT;   // the job the walk waits for is done
    WorkerSignal parked = WORKER_SIGNAL_INIT;    // the last worker of a prefetch went to sleep
};

// The jobs of the DrawMap under way and the workers that run them. Jobs are claimed in
// order and at most window of them beyond the last one taken.
struct PrefetchState {
    WorkerThread workers[MAX_LOADER_THREADS]; // the pool: workers 0 to poolSize - 1 run
    int poolSize;
    int64_t threadsStarted; // threads the pool started since the process began, for tests
    int64_t round;          // prefetches begun since the process began
    int activeWorkers;      // workers 0 to activeWorkers - 1 serve the current round
    int busyWorkers;        // of them, those not yet back to sleep
    bool quitting;          // the pool ends: every worker returns
    bool closeAfterDraw;    // CloseAll came during a prefetch: the pool ends and the region
                            // files close after the draw
    PrefetchJob *jobs;
    int64_t jobCount;
    int64_t nextClaim; // first job no worker has claimed
    int64_t nextTake;  // first job the walk has not taken
    int64_t window;
    int64_t refill;  // free places in the window at which waiting workers are woken
    int idleWorkers; // workers waiting for the window to move
    bool walkWaits;  // the walk waits for jobs nextTake to waitEnd - 1
    int64_t waitEnd; // the end of the jobs the walk waits for: those in flight with nextTake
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
// jobs the workers loaded beside it, so that one wake-up hands over several; hands over its
// record (null when it failed to load) and what the read found, and returns 1. Otherwise
// returns 0.
int TakePrefetched(int32_t x, int32_t z, ChunkData **chunk, ChunkReadResult *result);

// Ends the prefetch: stops the workers, waits until each is asleep again, its fill slabs
// given up, and frees every record not taken.
void StopPrefetch();

// Ends the pool: wakes every worker to return and joins it; the next prefetch starts new
// ones. No prefetch may run.
void StopWorkerPool();

#endif
