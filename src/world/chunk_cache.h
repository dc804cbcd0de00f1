// The process-global chunk cache (Library.cache): records keyed by chunk coordinates
// alone, forgotten first in, first out, plus one spare record for reuse. It holds
// CHUNK_CACHE_CAPACITY records, or more once a view's grid needs more, so that redrawing
// any view reads nothing from disk, and at most a bound of bytes (a quarter of the physical
// memory, at most 2 GiB). Only the calling thread touches it.
#ifndef GELVANE_CHUNK_CACHE_H
#define GELVANE_CHUNK_CACHE_H

#include "world/chunk_data.h"

constexpr int CHUNK_HASH_SIDE = 64;
constexpr int CHUNK_CACHE_CAPACITY = 12000;                 // the capacity of a fresh cache
constexpr int CHUNK_CACHE_MAX_CAPACITY = 65536;             // the most that GrowCache raises it to
constexpr int64_t CHUNK_CACHE_MAX_BYTES = int64_t(2) << 30; // the most the default bound is

// One cache entry; nodes of a bucket form a singly linked list.
struct ChunkNode {
    int32_t x;
    int32_t z;
    ChunkNode *next;
    ChunkData *chunk; // owned by the cache
    int64_t insert;   // the number of the insert that made the entry, its place in the ring
};

// One (x, z) pair of the insert ring.
struct ChunkKey {
    int32_t x;
    int32_t z;
};

// Returns the cached record of chunk (x, z), or null.
ChunkData *FindChunk(int32_t x, int32_t z);

// Asks the processor for the first node of the bucket of (x, z), for a FindChunk of it
// a little later.
void PrefetchChunkNode(int32_t x, int32_t z);

// Makes chunk the entry for (x, z), evicting the oldest entries while the cache holds its
// capacity of records, or would hold more bytes than its bound with chunk.
// The caller has checked that (x, z) is not cached. Returns 0 when memory ran out, in
// which case the record has been given back as the spare.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk);

// Raises the capacity to capacity records (at most the knob cacheCapacityLimit), keeping every
// entry and the order of their eviction; a smaller capacity changes nothing. 0 when memory ran out,
// the cache then staying as it was.
int GrowCache(int32_t capacity);

// Returns the spare record or a new one from the header blocks of *fill, with renderDepth
// -1; null when memory ran out.
ChunkData *AcquireChunk(struct PoolSlab **fill);

// Gives a record that is no entry back as the spare, freeing the previous spare.
void DiscardChunk(ChunkData *chunk);

// Frees the entry of (x, z), if any.
void ForgetChunk(int32_t x, int32_t z);

// Frees every entry and puts the capacity back to the floor; the spare stays.
void ClearCache();

#endif
