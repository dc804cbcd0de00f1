#include "world/chunk_cache.h"

#include "gelvane.h"
#include "world/chunk_records.h"
#include "world/pool_slabs.h"
#include "world/prefetch.h"
#include "world/region.h"

#include <cstdlib>

ChunkNode **buckets = nullptr;
ChunkKey *insertRing = nullptr;
int32_t insertCount = 0;
int32_t cacheCapacity = CHUNK_CACHE_CAPACITY;
int64_t cacheChanges = 0;
int32_t cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
int32_t cacheCapacityLimit = CHUNK_CACHE_MAX_CAPACITY;
ChunkData *spareChunk = nullptr;

namespace
{

constexpr int BUCKET_COUNT = CHUNK_HASH_SIDE * CHUNK_HASH_SIDE;

int BucketOf(int32_t x, int32_t z)
{
    return int(uint32_t(x) & (CHUNK_HASH_SIDE - 1)) * CHUNK_HASH_SIDE +
           int(uint32_t(z) & (CHUNK_HASH_SIDE - 1));
}

// Creates the empty buckets and the insert ring; 0 when memory ran out.
int CreateCache()
{
    buckets = static_cast<ChunkNode **>(calloc(BUCKET_COUNT, sizeof(ChunkNode *)));
    insertRing = static_cast<ChunkKey *>(malloc(size_t(cacheCapacity) * sizeof(ChunkKey)));
    if (!buckets || !insertRing) {
        free(buckets);
        free(insertRing);
        buckets = nullptr;
        insertRing = nullptr;
        return 0;
    }
    insertCount = 0;
    return 1;
}

// Unlinks the first node of (x, z) from its bucket and returns it, or null if none.
ChunkNode *Unlink(int32_t x, int32_t z)
{
    for (ChunkNode **link = &buckets[BucketOf(x, z)]; *link; link = &(*link)->next) {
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
    if (!buckets)
        return nullptr;
    for (ChunkNode *node = buckets[BucketOf(x, z)]; node; node = node->next)
        if (node->x == x && node->z == z)
            return node->chunk;
    return nullptr;
}

void PrefetchChunkNode(int32_t x, int32_t z)
{
    if (buckets)
        PrefetchRead(buckets[BucketOf(x, z)]);
}

// Once the cache is full, each insert takes the node of the entry inserted cacheCapacity
// inserts earlier, so a full cache allocates nothing per insert.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk)
{
    if (!buckets && !CreateCache()) {
        DiscardChunk(chunk);
        return 0;
    }
    const int slot = insertCount % cacheCapacity;
    ChunkNode *node = nullptr;
    if (insertCount >= cacheCapacity) {
        node = Unlink(insertRing[slot].x, insertRing[slot].z);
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
    node->next = buckets[bucket];
    buckets[bucket] = node;

    insertRing[slot] = {x, z};
    insertCount++;
    cacheChanges++;
    // Counting on from one full ring to the next keeps the count from overflowing.
    if (insertCount == 2 * cacheCapacity)
        insertCount = cacheCapacity;
    return 1;
}

// A larger ring takes the entries oldest first from position 0, so that the next insert
// goes to the position after the newest and the oldest is still evicted first.
int GrowCache(int32_t capacity)
{
    if (capacity > cacheCapacityLimit)
        capacity = cacheCapacityLimit;
    if (capacity <= cacheCapacity)
        return 1;
    if (!buckets) {
        cacheCapacity = capacity;
        return 1;
    }
    ChunkKey *ring = static_cast<ChunkKey *>(malloc(size_t(capacity) * sizeof(ChunkKey)));
    if (!ring)
        return 0;
    const bool full = insertCount >= cacheCapacity;
    const int32_t entries = full ? cacheCapacity : insertCount;
    const int32_t oldest = full ? insertCount % cacheCapacity : 0;
    for (int32_t i = 0; i < entries; i++)
        ring[i] = insertRing[(oldest + i) % cacheCapacity];
    free(insertRing);
    insertRing = ring;
    insertCount = entries;
    cacheCapacity = capacity;
    return 1;
}

ChunkData *AcquireChunk()
{
    ChunkData *chunk = spareChunk;
    if (chunk)
        spareChunk = nullptr;
    else if ((chunk = NewChunkRecord(&callerLoader.blockFillSlab)))
        ClearChunkSections(chunk);
    if (chunk)
        chunk->renderDepth = -1;
    return chunk;
}

void DiscardChunk(ChunkData *chunk)
{
    if (!chunk || chunk == spareChunk)
        return;
    FreeChunk(spareChunk);
    spareChunk = chunk;
}

void GELVANE_CALL CloseAll(void)
{
    cacheChanges++;
    ReleaseRegionFile(&callerLoader);
    if (!buckets) {
        cacheCapacity = cacheCapacityFloor;
        LeaveFillSlab(&callerLoader.blockFillSlab);
        TrimPoolSlabs(&callerLoader.fillSlab);
        return;
    }
    for (int b = 0; b < BUCKET_COUNT; b++) {
        ChunkNode *node = buckets[b];
        while (node) {
            ChunkNode *next = node->next;
            FreeChunk(node->chunk);
            free(node);
            node = next;
        }
    }
    free(buckets);
    free(insertRing);
    buckets = nullptr;
    insertRing = nullptr;
    insertCount = 0;
    cacheCapacity = cacheCapacityFloor;
    LeaveFillSlab(&callerLoader.blockFillSlab);
    TrimPoolSlabs(&callerLoader.fillSlab);
}
