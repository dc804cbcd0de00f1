#include "world/chunk_cache.h"

#include "library_state.h"
#include "world/chunk_records.h"
#include "world/prefetch.h"

#include <cstdlib>

namespace
{

constexpr CacheState &cache = Library.cache;

constexpr int BUCKET_COUNT = CHUNK_HASH_SIDE * CHUNK_HASH_SIDE;

int BucketOf(int32_t x, int32_t z)
{
    return int(uint32_t(x) & (CHUNK_HASH_SIDE - 1)) * CHUNK_HASH_SIDE +
           int(uint32_t(z) & (CHUNK_HASH_SIDE - 1));
}

// Creates the empty buckets and the insert ring; 0 when memory ran out.
int CreateCache()
{
    cache.buckets = static_cast<ChunkNode **>(calloc(BUCKET_COUNT, sizeof(ChunkNode *)));
    cache.insertRing = static_cast<ChunkKey *>(malloc(size_t(cache.capacity) * sizeof(ChunkKey)));
    if (!cache.buckets || !cache.insertRing) {
        free(cache.buckets);
        free(cache.insertRing);
        cache.buckets = nullptr;
        cache.insertRing = nullptr;
        return 0;
    }
    cache.insertCount = 0;
    return 1;
}

// Unlinks the first node of (x, z) from its bucket and returns it, or null if none.
ChunkNode *Unlink(int32_t x, int32_t z)
{
    for (ChunkNode **link = &cache.buckets[BucketOf(x, z)]; *link; link = &(*link)->next) {
        ChunkNode *node = *link;
        if (node->x == x && node->z == z) {
            *link = node->next;
            return node;
        }
    }
    return nullptr;
}

} // namespace

ChunkData *FindChunk(int32_t x, int32_t z)
{
    if (!cache.buckets)
        return nullptr;
    for (ChunkNode *node = cache.buckets[BucketOf(x, z)]; node; node = node->next)
        if (node->x == x && node->z == z)
            return node->chunk;
    return nullptr;
}

void PrefetchChunkNode(int32_t x, int32_t z)
{
    if (cache.buckets)
        PrefetchRead(cache.buckets[BucketOf(x, z)]);
}

// Once the cache is full, each insert takes the node of the entry inserted cache.capacity
// inserts earlier, so a full cache allocates nothing per insert.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk)
{
    if (!cache.buckets && !CreateCache()) {
        DiscardChunk(chunk);
        return 0;
    }
    const int slot = cache.insertCount % cache.capacity;
    ChunkNode *node = nullptr;
    if (cache.insertCount >= cache.capacity) {
        node = Unlink(cache.insertRing[slot].x, cache.insertRing[slot].z);
        if (node)
            DiscardChunk(node->chunk);
    }
    if (!node)
        node = static_cast<ChunkNode *>(malloc(sizeof(ChunkNode)));
    if (!node) {
        DiscardChunk(chunk);
        return 0;
    }
    const int bucket = BucketOf(x, z);
    node->x = x;
    node->z = z;
    node->chunk = chunk;
    node->next = cache.buckets[bucket];
    cache.buckets[bucket] = node;

    cache.insertRing[slot] = {x, z};
    cache.insertCount++;
    cache.changes++;
    // Counting on from one full ring to the next keeps the count from overflowing.
    if (cache.insertCount == 2 * cache.capacity)
        cache.insertCount = cache.capacity;
    return 1;
}

// A larger ring takes the entries oldest first from position 0, so that the next insert
// goes to the position after the newest and the oldest is still evicted first.
int GrowCache(int32_t capacity)
{
    if (capacity > Library.knobs.cacheCapacityLimit)
        capacity = Library.knobs.cacheCapacityLimit;
    if (capacity <= cache.capacity)
        return 1;
    if (!cache.buckets) {
        cache.capacity = capacity;
        return 1;
    }
    ChunkKey *ring = static_cast<ChunkKey *>(malloc(size_t(capacity) * sizeof(ChunkKey)));
    if (!ring)
        return 0;
    const bool full = cache.insertCount >= cache.capacity;
    const int32_t entries = full ? cache.capacity : cache.insertCount;
    const int32_t oldest = full ? cache.insertCount % cache.capacity : 0;
    for (int32_t i = 0; i < entries; i++)
        ring[i] = cache.insertRing[(oldest + i) % cache.capacity];
    free(cache.insertRing);
    cache.insertRing = ring;
    cache.insertCount = entries;
    cache.capacity = capacity;
    return 1;
}

ChunkData *AcquireChunk(PoolSlab **fill)
{
    ChunkData *chunk = cache.spare;
    if (chunk)
        cache.spare = nullptr;
    else if ((chunk = NewChunkRecord(fill)))
        ClearChunkSections(chunk);
    if (chunk)
        chunk->renderDepth = -1;
    return chunk;
}

void DiscardChunk(ChunkData *chunk)
{
    if (!chunk || chunk == cache.spare)
        return;
    FreeChunk(cache.spare);
    cache.spare = chunk;
}

// The entry's place in the insert ring stays: when the ring comes round to it, the
// eviction finds nothing there, or a later entry of the same chunk, which goes early.
void ForgetChunk(int32_t x, int32_t z)
{
    if (!cache.buckets)
        return;
    ChunkNode *node = Unlink(x, z);
    if (!node)
        return;
    FreeChunk(node->chunk);
    free(node);
    cache.changes++;
}

void ClearCache()
{
    cache.changes++;
    if (cache.buckets) {
        for (int b = 0; b < BUCKET_COUNT; b++) {
            ChunkNode *node = cache.buckets[b];
            while (node) {
                ChunkNode *next = node->next;
                FreeChunk(node->chunk);
                free(node);
                node = next;
            }
        }
    }
    free(cache.buckets);
    free(cache.insertRing);
    cache.buckets = nullptr;
    cache.insertRing = nullptr;
    cache.insertCount = 0;
    cache.capacity = Library.knobs.cacheCapacityFloor;
}
