// Everything the map library keeps between calls, in one record with one process-wide
// instance, Library. The public contract makes the library process-global and callable from
// one thread at a time, so the record is written by the calling thread, except where a
// member says that the loading workers share it. Set-up and tear-down of every member read
// top to bottom in exports.cpp.
#ifndef GELVANE_LIBRARY_STATE_H
#define GELVANE_LIBRARY_STATE_H

#include "gelvane_ext.h"
#include "render/block_table.h"
#include "render/chunk_prefetch.h"
#include "render/draw_map.h"
#include "render/image_cache.h"
#include "render/mod_rows.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/chunk_records.h"
#include "world/pool_slabs.h"
#include "world/region.h"
#include "world/region_table.h"
#include "world/worker_threads.h"

#include <atomic>
#include <cstdint>

// The chunk cache: records keyed by chunk coordinates, forgotten first in, first out.
struct CacheState {
    // Heads of the CHUNK_HASH_SIDE * CHUNK_HASH_SIDE bucket lists, chunk (x, z) in bucket
    // (x & 63) * 64 + (z & 63); null until the first insert, freed by CloseAll.
    ChunkNode **buckets;
    ChunkKey *insertRing; // coordinates of the last capacity inserts; lives with buckets
    // Inserts since buckets was created, and of them the oldest still held: insert n went to
    // ring position n % capacity, and inserts evicted to inserted - 1 are the entries.
    int64_t inserted;
    int64_t evicted;
    int64_t bytes;     // bytes of the records held, headers and pools
    int64_t byteLimit; // the most bytes held: the knob, or the default, taken with buckets
    // Records held at most: the floor knob, raised by GrowCache, back to the floor at CloseAll.
    int32_t capacity = CHUNK_CACHE_CAPACITY;
    // Inserts and CloseAll calls since the process started: a caller holding records it
    // looked up can tell that none of them can have been freed while it stands.
    int64_t changes;
    // The record an insert evicted, kept for the next AcquireChunk; lives for the process.
    ChunkData *spare;
};

// The blocks of record headers; shared by the calling thread and the workers under lock.
struct RecordState {
    RecordBlock *blocksWithRoom; // blocks with a header to give, the last given back to first
    WorkerLock lock = WORKER_LOCK_INIT; // guards blocksWithRoom and every block
};

// The slabs of section pools and header blocks; shared under lock, except mapped.
struct SlabState {
    // Slabs with room that no thread fills, by kind, left by threads that stopped filling
    // them; emptied by TrimPoolSlabs.
    PoolSlab *withRoom[SLAB_KIND_COUNT];
    PoolSlab *empty;    // slabs whose pools are all free, kept mapped for reuse
    int64_t emptyCount; // entries of empty
    // Empty slabs the next ReleaseIdleSlabs gives back: those CloseAll found empty and no
    // thread has taken since.
    int64_t idleCount;
    // Slabs that CloseAll gave back beyond those it keeps, still mapped but whose pages the
    // system may take at any time: the next draw takes them before fresh ones and its
    // ReleaseIdleSlabs unmaps the rest. Listed outside the slabs, whose heads the system
    // may clear; malloc'd, grown by CloseAll.
    PoolSlab **lent;
    int64_t lentCount;
    int64_t lentCapacity;
    WorkerLock lock = WORKER_LOCK_INIT; // guards withRoom, empty and the counts
    std::atomic<int64_t> mapped; // slabs mapped from the system and not given back, lent ones aside
};

// Settings that tests and benchmarks change to reach paths a default run takes rarely or
// to compare within one process; production code only reads them.
struct LibraryKnobs {
    // The capacity of a fresh cache and the most GrowCache raises it to; take effect at
    // the next CloseAll.
    int32_t cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
    int32_t cacheCapacityLimit = CHUNK_CACHE_MAX_CAPACITY;
    // Above 0: the most bytes of records the cache holds, in place of a quarter of the
    // physical memory (at most CHUNK_CACHE_MAX_BYTES); takes effect at the next CloseAll.
    int64_t cacheByteLimit;
    int loaderThreads;   // above 0: the loading threads in place of GELVANE_THREADS
    int inflateWithZlib; // 1: inflate with zlib even where libdeflate is built in
    // 1: CloseAll leaves the loading threads asleep for the next draw, so that a caller
    // closing after every draw, as a fuzz target does, does not start and join them each time.
    int workersOutliveCloseAll;
};

struct LibraryState {
    CacheState cache;       // the calling thread's; CloseAll frees its entries
    ImageCacheState images; // the calling thread's images below zoom 1; CloseAll frees them
    RecordState records;    // shared by every loading thread; a block lives while it lends a header
    SlabState slabs;        // shared by every loading thread; ReleaseIdleSlabs unmaps idle ones
    // The calling thread's loader; buffers made by its first load and kept for the
    // process; CloseAll keeps them.
    ChunkLoader callerLoader;
    // One loader per worker, used only by that worker while a prefetch runs; buffers
    // made on first use and kept for the process.
    ChunkLoader workerLoaders[MAX_LOADER_THREADS];
    // What the calling thread knows of the region files of the dimension it draws, with the
    // files it holds open; kept across draws, emptied by CloseAll.
    RegionTable regions;
    // The prefetch of the DrawMap under way: set up and torn down by that DrawMap, shared
    // with its workers under prefetchSync.lock in between.
    PrefetchState prefetch;
    PrefetchSync prefetchSync; // the lock and signals over prefetch; for the process
    int64_t prefetchedChunks;  // chunks the workers loaded and the walk took, for tests
    // The scan of the last DrawMap, so that a redraw of the same grid before the cache
    // changes skips the lookups.
    GridScan lastScan;
    PaletteState palette; // written by SetMapPalette and the first DrawMap; for the process
    // The registry of the world drawn last: read by DrawMap when the world changes, freed
    // by CloseAll; with it the colours of the nameless rows, made once for the process.
    ModRowState modRows;
    // The name IDBlock made last for a block without a name of its own ("Block 577");
    // overwritten by the next IDBlock.
    char madeBlockName[32];
    // The world seed of the last GetRandomSeed (0 before the first and when none was
    // read), which the seed-chunk tint mixes into its test.
    int64_t worldSeed;
    GvDrawStatus drawStatus; // what the last DrawMap found; zeroed by CloseAll
    LibraryKnobs knobs;      // set by tests and benchmarks alone
};

// The one instance; constant-initialised, so it holds its start values before any code runs.
extern LibraryState Library;

#endif
