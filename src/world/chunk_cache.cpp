#include "world/chunk_cache.h"

#include "library_state.h"
#include "world/chunk_records.h"
#include "world/environment.h"
#include "world/prefetch.h"

#include <algorithm>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace
{

constexpr CacheState &cache = Library.cache;

constexpr int BUCKET_COUNT = CHUNK_HASH_SIDE * CHUNK_HASH_SIDE;

int BucketOf(int32_t x, int32_t z)
{
    return int(uint32_t(x) & (CHUNK_HASH_SIDE - 1)) * CHUNK_HASH_SIDE +
           int(uint32_t(z) & (CHUNK_HASH_SIDE - 1));
}

// GELVANE_CACHE_MIB when it holds a number of at least 1; else a quarter of the physical
// memory, at most CHUNK_CACHE_MAX_BYTES: what a desktop spares for the map.
int64_t DefaultByteLimit()
{
    long mib = 0;
    if (EnvironmentNumber("GELVANE_CACHE_MIB", &mib) && mib >= 1)
        return int64_t(mib) << 20;
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    const int64_t physical = GlobalMemoryStatusEx(&status) ? int64_t(status.ullTotalPhys) : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const int64_t physical = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
#endif
    if (physical <= 0)
        return CHUNK_CACHE_MAX_BYTES;
    return std::min(physical / 4, CHUNK_CACHE_MAX_BYTES);
}

int64_t RecordBytes(const ChunkData *chunk)
{
    return int64_t(sizeof(ChunkData)) + chunk->poolSize;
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
    cache.inserted = 0;
    cache.evicted = 0;
    cache.bytes = 0;
    cache.byteLimit =
        Library.knobs.cacheByteLimit > 0 ? Library.knobs.cacheByteLimit : DefaultByteLimit();
    return 1;
}

// The link that points at the node of (x, z), or null if none.
ChunkNode **LinkOf(int32_t x, int32_t z)
{
    for (ChunkNode **link = &cache.buckets[BucketOf(x, z)]; *link; link = &(*link)->next)
        if ((*link)->x == x && (*link)->z == z)
            return link;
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

namespace
{

// Evicts the oldest entry, its record kept as the spare, and returns its node, or null
// when a ForgetChunk already took it. A chunk cached again since then is a later insert's
// entry and stays.
ChunkNode *EvictOldest()
{
    const int64_t insert = cache.evicted++;
    const ChunkKey key = cache.insertRing[insert % cache.capacity];
    ChunkNode **link = LinkOf(key.x, key.z);
    if (!link || (*link)->insert != insert)
        return nullptr;
    ChunkNode *node = *link;
    *link = node->next;
    cache.bytes -= RecordBytes(node->chunk);
    DiscardChunk(node->chunk);
    return node;
}

} // namespace

// Once the cache is full, each insert takes the node of the entry it evicts, so a full
// cache allocates nothing per insert.
int CacheChunk(int32_t x, int32_t z, ChunkData *chunk)
{
    if (!cache.buckets && !CreateCache()) {
        DiscardChunk(chunk);
        return 0;
    }
    const int64_t size = RecordBytes(chunk);
    ChunkNode *node = nullptr;
    if (cache.inserted - cache.evicted >= cache.capacity)
        node = EvictOldest();
    while (cache.evicted < cache.inserted && cache.bytes + size > cache.byteLimit) {
        ChunkNode *evicted = EvictOldest();
        if (!node)
            node = evicted;
        else
            free(evicted);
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
    node->insert = cache.inserted;
    node->next = cache.buckets[bucket];
    cache.buckets[bucket] = node;

    cache.insertRing[cache.inserted % cache.capacity] = {x, z};
    cache.inserted++;
    cache.bytes += size;
    cache.changes++;
    return 1;
}

// The entries keep their insert numbers, so the oldest is still evicted first.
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
    for (int64_t n = cache.evicted; n < cache.inserted; n++)
        ring[n % capacity] = cache.insertRing[n % cache.capacity];
    free(cache.insertRing);
    cache.insertRing = ring;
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
// eviction finds no entry of that insert and takes nothing.
void ForgetChunk(int32_t x, int32_t z)
{
    if (!cache.buckets)
        return;
    ChunkNode **link = LinkOf(x, z);
    if (!link)
        return;
    ChunkNode *node = *link;
    *link = node->next;
    cache.bytes -= RecordBytes(node->chunk);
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
    cache.inserted = 0;
    cache.evicted = 0;
    cache.bytes = 0;
    cache.capacity = Library.knobs.cacheCapacityFloor;
}
