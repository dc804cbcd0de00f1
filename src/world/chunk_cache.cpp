#include "world/chunk_cache.h"

#include "gelvane.h"

#include <cstdlib>

ChunkNode **ChunkBuckets = nullptr;
ChunkKey *ChunkInsertRing = nullptr;
int32_t ChunkInsertCount = 0;
ChunkData *SpareChunk = nullptr;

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
    ChunkBuckets = static_cast<ChunkNode **>(calloc(BUCKET_COUNT, sizeof(ChunkNode *)));
    ChunkInsertRing = static_cast<ChunkKey *>(malloc(CHUNK_CACHE_CAPACITY * sizeof(ChunkKey)));
    if (!ChunkBuckets || !ChunkInsertRing) {
        free(ChunkBuckets);
        free(ChunkInsertRing);
        ChunkBuckets = nullptr;
        ChunkInsertRing = nullptr;
        return 0;
    }
    ChunkInsertCount = 0;
    return 1;
}

// Unlinks the first node of (x, z) from its bucket and returns it, or null if none.
ChunkNode *Unlink(int32_t x, int32_t z)
{
    for (ChunkNode **link = &ChunkBuckets[BucketOf(x, z)]; *link; link = &(*link)->next) {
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
    if (!ChunkBuckets)
        return nullptr;
    for (ChunkNode *node = ChunkBuckets[BucketOf(x, z)]; node; node = node->next)
        if (node->x == x && node->z == z)
            return node->chunk;
    return nullptr;
}

// Once the cache is full, each insert takes the node of the entry inserted
// CHUNK_CACHE_CAPACITY inserts earlier, so a full cache allocates nothing per insert.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk)
{
    if (!ChunkBuckets && !CreateCache()) {
        DiscardChunk(chunk);
        return 0;
    }
    const int slot = ChunkInsertCount % CHUNK_CACHE_CAPACITY;
    ChunkNode *node = nullptr;
    if (ChunkInsertCount >= CHUNK_CACHE_CAPACITY) {
        node = Unlink(ChunkInsertRing[slot].x, ChunkInsertRing[slot].z);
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
    node->next = ChunkBuckets[bucket];
    ChunkBuckets[bucket] = node;

    ChunkInsertRing[slot] = {x, z};
    ChunkInsertCount++;
    // Counting on from one full ring to the next keeps the count from overflowing.
    if (ChunkInsertCount == 2 * CHUNK_CACHE_CAPACITY)
        ChunkInsertCount = CHUNK_CACHE_CAPACITY;
    return 1;
}

ChunkData *AcquireChunk()
{
    ChunkData *chunk = SpareChunk;
    if (chunk)
        SpareChunk = nullptr;
    else
        chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    if (chunk)
        chunk->renderDepth = -1;
    return chunk;
}

void DiscardChunk(ChunkData *chunk)
{
    if (!chunk || chunk == SpareChunk)
        return;
    free(SpareChunk);
    SpareChunk = chunk;
}

void GELVANE_CALL CloseAll(void)
{
    if (!ChunkBuckets)
        return;
    for (int b = 0; b < BUCKET_COUNT; b++) {
        ChunkNode *node = ChunkBuckets[b];
        while (node) {
            ChunkNode *next = node->next;
            free(node->chunk);
            free(node);
            node = next;
        }
    }
    free(ChunkBuckets);
    free(ChunkInsertRing);
    ChunkBuckets = nullptr;
    ChunkInsertRing = nullptr;
    ChunkInsertCount = 0;
}
