// The chunk cache: Library.cache.buckets, first-in-first-out eviction at 12000 entries, the spare
// record.
#include "library_state.h"
#include "world/chunk_cache.h"

#include "gelvane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <vector>

namespace
{

class ChunkCacheTest : public testing::Test
{
  protected:
    void SetUp() override { CloseAll(); }
    void TearDown() override
    {
        Library.knobs.cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
        Library.knobs.cacheByteLimit = 0;
        CloseAll();
    }

    // Acquires a record, marks it with tag and caches it as (x, z).
    ChunkData *Insert(int32_t x, int32_t z, uint8_t tag = 0)
    {
        ChunkData *chunk = AcquireChunk(&Library.callerLoader.blockFillSlab);
        EXPECT_NE(chunk, nullptr);
        chunk->biomes[0] = tag;
        EXPECT_EQ(CacheChunk(x, z, chunk), 1);
        return chunk;
    }
};

// The i-th of a run of distinct chunk coordinates, spread over negative and positive values.
int32_t RunX(int i)
{
    return i % 150 - 75;
}
int32_t RunZ(int i)
{
    return i / 150 - 40;
}

TEST_F(ChunkCacheTest, FindsNothingBeforeAnyInsertAndAfterCloseAll)
{
    EXPECT_EQ(FindChunk(0, 0), nullptr);
    EXPECT_EQ(Library.cache.buckets, nullptr);
    Insert(0, 0);
    EXPECT_NE(FindChunk(0, 0), nullptr);
    CloseAll();
    EXPECT_EQ(FindChunk(0, 0), nullptr);
    EXPECT_EQ(Library.cache.buckets, nullptr);
    CloseAll(); // a second call finds nothing to do
    EXPECT_EQ(FindChunk(0, 0), nullptr);
}

TEST_F(ChunkCacheTest, ChunksSharingABucketKeepTheirOwnRecords)
{
    struct Key {
        int32_t x, z;
        int bucket;
    };
    const Key keys[] = {
        {0, 0, 0},
        {64, 0, 0},
        {-64, 64, 0},
        {-1, -1, 4095},
        {INT32_MIN, INT32_MAX, 63},
        {INT32_MAX, INT32_MIN, 4032},
        {1, 2, 66},
    };
    std::vector<ChunkData *> records;
    for (const Key &k : keys)
        records.push_back(Insert(k.x, k.z));
    for (size_t i = 0; i < std::size(keys); i++) {
        SCOPED_TRACE(testing::Message() << keys[i].x << ", " << keys[i].z);
        EXPECT_EQ(FindChunk(keys[i].x, keys[i].z), records[i]);
        bool inBucket = false;
        for (ChunkNode *n = Library.cache.buckets[keys[i].bucket]; n; n = n->next)
            inBucket = inBucket || n->chunk == records[i];
        EXPECT_TRUE(inBucket);
    }
    EXPECT_EQ(FindChunk(128, 0), nullptr) << "a key of the same bucket that was never inserted";
}

TEST_F(ChunkCacheTest, EvictsFirstInFirstOutAfter12000Inserts)
{
    std::vector<ChunkData *> records;
    for (int i = 0; i < CHUNK_CACHE_CAPACITY; i++)
        records.push_back(Insert(RunX(i), RunZ(i)));
    for (int i = 0; i < CHUNK_CACHE_CAPACITY; i++)
        ASSERT_EQ(FindChunk(RunX(i), RunZ(i)), records[i]) << i;
    EXPECT_EQ(Library.cache.spare, nullptr);

    // Looking a chunk up does not keep it: the first one is still the first to go.
    ASSERT_NE(FindChunk(RunX(0), RunZ(0)), nullptr);
    Insert(RunX(CHUNK_CACHE_CAPACITY), RunZ(CHUNK_CACHE_CAPACITY));
    EXPECT_EQ(FindChunk(RunX(0), RunZ(0)), nullptr);
    EXPECT_EQ(Library.cache.spare, records[0]) << "the evicted record is the spare";
    for (int i = 1; i <= CHUNK_CACHE_CAPACITY; i++)
        ASSERT_NE(FindChunk(RunX(i), RunZ(i)), nullptr) << i;

    // The next load takes the spare; the next eviction makes its record the spare.
    ChunkData *reused = AcquireChunk(&Library.callerLoader.blockFillSlab);
    EXPECT_EQ(reused, records[0]);
    EXPECT_EQ(reused->renderDepth, -1);
    EXPECT_EQ(CacheChunk(RunX(CHUNK_CACHE_CAPACITY + 1), RunZ(CHUNK_CACHE_CAPACITY + 1), reused),
              1);
    EXPECT_EQ(FindChunk(RunX(1), RunZ(1)), nullptr);
    EXPECT_EQ(Library.cache.spare, records[1]);
}

TEST_F(ChunkCacheTest, EachEntryLivesExactly12000Inserts)
{
    // Three full turns of the ring with every chunk looked up after each insert; at every
    // step exactly the entries of the last 12000 inserts are cached.
    const int total = 3 * CHUNK_CACHE_CAPACITY + 17;
    for (int i = 0; i < total; i++) {
        Insert(RunX(i), RunZ(i), uint8_t(i));
        ASSERT_NE(FindChunk(RunX(i), RunZ(i)), nullptr) << i;
        if (i >= CHUNK_CACHE_CAPACITY) {
            const int gone = i - CHUNK_CACHE_CAPACITY;
            ASSERT_EQ(FindChunk(RunX(gone), RunZ(gone)), nullptr) << i;
            const int oldest = gone + 1;
            ChunkData *kept = FindChunk(RunX(oldest), RunZ(oldest));
            ASSERT_NE(kept, nullptr) << i;
            ASSERT_EQ(kept->biomes[0], uint8_t(oldest)) << i;
        }
    }
    EXPECT_EQ(Library.cache.inserted - Library.cache.evicted, CHUNK_CACHE_CAPACITY);
}

// A chunk forgotten and cached again is as new as its second insert: when the ring comes
// round to its first insert nothing goes, and the chunk stays for a capacity of inserts.
TEST_F(ChunkCacheTest, AChunkCachedAgainAfterForgetChunkIsEvictedByItsNewInsert)
{
    Library.knobs.cacheCapacityFloor = 4;
    CloseAll();
    for (int i = 0; i < 3; i++)
        Insert(RunX(i), RunZ(i), uint8_t(i));
    ForgetChunk(RunX(0), RunZ(0));
    EXPECT_EQ(FindChunk(RunX(0), RunZ(0)), nullptr);
    Insert(RunX(0), RunZ(0), 40);
    for (int i = 3; i < 6; i++) {
        Insert(RunX(i), RunZ(i), uint8_t(i));
        ChunkData *again = FindChunk(RunX(0), RunZ(0));
        ASSERT_NE(again, nullptr) << "after insert " << i;
        EXPECT_EQ(again->biomes[0], 40);
    }
    Insert(RunX(6), RunZ(6));
    EXPECT_EQ(FindChunk(RunX(0), RunZ(0)), nullptr);
    for (int i = 3; i < 7; i++)
        EXPECT_NE(FindChunk(RunX(i), RunZ(i)), nullptr) << i;
}

// The bound in bytes evicts oldest first too, and a record larger than the rest takes the
// room of several.
TEST_F(ChunkCacheTest, HoldsNoMoreBytesThanItsBound)
{
    const int64_t record = int64_t(sizeof(ChunkData));
    Library.knobs.cacheByteLimit = 3 * record + record / 2;
    CloseAll();
    for (int i = 0; i < 10; i++) {
        Insert(RunX(i), RunZ(i), uint8_t(i));
        EXPECT_LE(Library.cache.bytes, Library.knobs.cacheByteLimit) << i;
    }
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(FindChunk(RunX(i), RunZ(i)) != nullptr, i >= 7) << i;
    ChunkData *big = AcquireChunk(&Library.callerLoader.blockFillSlab);
    big->poolSize = uint32_t(record); // counted as twice a record, no pool behind it
    ASSERT_EQ(CacheChunk(RunX(10), RunZ(10), big), 1);
    EXPECT_EQ(Library.cache.bytes, 3 * record);
    EXPECT_EQ(FindChunk(RunX(8), RunZ(8)), nullptr);
    EXPECT_NE(FindChunk(RunX(9), RunZ(9)), nullptr);
    big->poolSize = 0; // its pool size said more than it holds
}

// GELVANE_CACHE_MIB sets the bound where no knob does.
TEST_F(ChunkCacheTest, TheEnvironmentSetsTheBoundInMiB)
{
#if defined(_WIN32)
    SetEnvironmentVariableA("GELVANE_CACHE_MIB", "1");
#else
    setenv("GELVANE_CACHE_MIB", "1", 1);
#endif
    CloseAll();
    const int records = int((int64_t(1) << 20) / int64_t(sizeof(ChunkData))) + 10;
    for (int i = 0; i < records; i++)
        Insert(RunX(i), RunZ(i));
    EXPECT_EQ(Library.cache.byteLimit, int64_t(1) << 20);
    EXPECT_LE(Library.cache.bytes, int64_t(1) << 20);
    EXPECT_EQ(FindChunk(RunX(0), RunZ(0)), nullptr);
#if defined(_WIN32)
    SetEnvironmentVariableA("GELVANE_CACHE_MIB", nullptr);
#else
    unsetenv("GELVANE_CACHE_MIB");
#endif
}

TEST_F(ChunkCacheTest, SpareOutlivesCloseAllAndTheRingStartsAgain)
{
    ChunkData *failed = AcquireChunk(&Library.callerLoader.blockFillSlab);
    DiscardChunk(failed); // as a failed load gives its record back
    ChunkData *other = AcquireChunk(&Library.callerLoader.blockFillSlab);
    EXPECT_EQ(other, failed) << "the spare is taken before anything is allocated";
    other->renderDepth = 40;
    Insert(5, 5);
    DiscardChunk(other);
    CloseAll();
    EXPECT_EQ(Library.cache.spare, failed);
    ChunkData *after = AcquireChunk(&Library.callerLoader.blockFillSlab);
    EXPECT_EQ(after, failed);
    EXPECT_EQ(after->renderDepth, -1);
    EXPECT_EQ(Library.cache.spare, nullptr);
    ASSERT_EQ(CacheChunk(0, 0, after), 1);

    // The first eviction after CloseAll comes with insert 12001 after it.
    for (int i = 1; i < CHUNK_CACHE_CAPACITY; i++)
        Insert(RunX(i), RunZ(i) + 1000);
    EXPECT_NE(FindChunk(0, 0), nullptr);
    Insert(9999, 9999);
    EXPECT_EQ(FindChunk(0, 0), nullptr);
}

TEST_F(ChunkCacheTest, DiscardingWhileASpareExistsFreesTheOldSpare)
{
    ChunkData *a = AcquireChunk(&Library.callerLoader.blockFillSlab);
    ChunkData *b = AcquireChunk(&Library.callerLoader.blockFillSlab);
    ASSERT_NE(a, b);
    DiscardChunk(a);
    DiscardChunk(b); // a is freed; a leak here would show under the sanitizer build
    EXPECT_EQ(Library.cache.spare, b);
    DiscardChunk(b); // discarding the spare itself keeps it
    EXPECT_EQ(Library.cache.spare, b);
    EXPECT_EQ(AcquireChunk(&Library.callerLoader.blockFillSlab), b);
    DiscardChunk(b);
}

// A cache grown part way through a turn of its ring, or before it was ever full, keeps
// every entry and still evicts them oldest first, each one capacity inserts after its
// own insert; the capacity goes back to 12000 with CloseAll.
TEST_F(ChunkCacheTest, GrowingKeepsEveryEntryAndTheOrderOfEviction)
{
    for (int before : {500, CHUNK_CACHE_CAPACITY + 4321}) {
        SCOPED_TRACE(before);
        CloseAll();
        for (int i = 0; i < before; i++)
            Insert(RunX(i), RunZ(i), uint8_t(i));
        const int first = before > CHUNK_CACHE_CAPACITY ? before - CHUNK_CACHE_CAPACITY : 0;
        const int32_t grown = CHUNK_CACHE_CAPACITY + 3000;
        ASSERT_EQ(GrowCache(grown), 1);
        ASSERT_EQ(Library.cache.capacity, grown);
        ASSERT_EQ(GrowCache(100), 1) << "a smaller capacity changes nothing";
        ASSERT_EQ(Library.cache.capacity, grown);
        for (int i = first; i < before; i++)
            ASSERT_NE(FindChunk(RunX(i), RunZ(i)), nullptr) << i;

        // Fill the grown cache, then each further insert evicts the oldest entry.
        const int fill = first + grown;
        for (int i = before; i < fill; i++)
            Insert(RunX(i), RunZ(i), uint8_t(i));
        ASSERT_NE(FindChunk(RunX(first), RunZ(first)), nullptr);
        for (int i = fill; i < fill + 5; i++) {
            Insert(RunX(i), RunZ(i), uint8_t(i));
            const int gone = i - grown;
            ASSERT_EQ(FindChunk(RunX(gone), RunZ(gone)), nullptr) << i;
            ChunkData *kept = FindChunk(RunX(gone + 1), RunZ(gone + 1));
            ASSERT_NE(kept, nullptr) << i;
            ASSERT_EQ(kept->biomes[0], uint8_t(gone + 1)) << i;
        }
    }
    CloseAll();
    EXPECT_EQ(Library.cache.capacity, CHUNK_CACHE_CAPACITY);
}

} // namespace
