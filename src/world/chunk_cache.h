// The process-global chunk cache: records keyed by chunk coordinates alone, forgotten
// first in, first out, plus one spare record for reuse. It holds CHUNK_CACHE_CAPACITY
// records, or more once a view's grid needs more, so that redrawing any view reads
// nothing from disk.
#ifndef GELVANE_CHUNK_CACHE_H
#define GELVANE_CHUNK_CACHE_H

#include "world/chunk_data.h"

constexpr int CHUNK_HASH_SIDE = 64;
constexpr int CHUNK_CACHE_CAPACITY = 12000;     // the capacity of a fresh cache
constexpr int CHUNK_CACHE_MAX_CAPACITY = 65536; // the most that GrowCache raises it to

// One cache entry; nodes of a bucket form a singly linked list.
struct ChunkNode {
    int32_t x;
    int32_t z;
    ChunkNode *next;
    ChunkData *chunk; // owned by the cache
};

// One (x, z) pair of the insert ring.
struct ChunkKey {
    int32_t x;
    int32_t z;
};

// Heads of the CHUNK_HASH_SIDE * CHUNK_HASH_SIDE bucket lists, chunk (x, z) in bucket
// (x & 63) * 64 + (z & 63); null until the first insert, written by CacheChunk and CloseAll.
extern ChunkNode **buckets;
// Coordinates of the last cacheCapacity inserts, allocated and freed with buckets.
extern ChunkKey *insertRing;
// Inserts since buckets was created, kept below 2 * cacheCapacity once the cache is full;
// insert n writes ring position n % cacheCapacity. Written by CacheChunk and GrowCache.
extern int32_t insertCount;
// The number of records the cache holds at most: cacheCapacityFloor, raised by GrowCache,
// back to cacheCapacityFloor at CloseAll.
extern int32_t cacheCapacity;
// Inserts and CloseAll calls since the process started, so that a caller holding records
// it looked up can tell that none of them can have been freed since; written by
// CacheChunk and CloseAll.
extern int64_t cacheChanges;
// The capacity of a fresh cache and the most GrowCache raises it to: CHUNK_CACHE_CAPACITY
// and CHUNK_CACHE_MAX_CAPACITY, lowered only by tests that need a small cache; they
// take effect at the next CloseAll.
extern int32_t cacheCapacityFloor;
extern int32_t cacheCapacityLimit;
// The one record that belongs to no entry, or null; written by AcquireChunk and
// DiscardChunk, kept across CloseAll for the life of the process.
extern ChunkData *spareChunk;

// Returns the cached record of chunk (x, z), or null.
ChunkData *FindChunk(int32_t x, int32_t z);

// Asks the processor for the first node of the bucket of (x, z), for a FindChunk of it
// a little later.
void PrefetchChunkNode(int32_t x, int32_t z);

// Makes chunk the entry for (x, z), evicting the oldest entry once the cache is full.
// The caller has checked that (x, z) is not cached. Returns 0 when memory ran out, in
// which case the record has been given back as the spare.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk);

// Raises the capacity to capacity records (at most cacheCapacityLimit), keeping every entry
// and the order of their eviction; a smaller capacity changes nothing. 0 when memory ran out, the
// cache then staying as it was.
int GrowCache(int32_t capacity);

// Returns the spare record or a new one, with renderDepth -1; null when memory ran out.
ChunkData *AcquireChunk();

// Gives a record that is no entry back as the spare, freeing the previous spare.
void DiscardChunk(ChunkData *chunk);

#endif
