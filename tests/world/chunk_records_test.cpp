// Record headers carved from blocks: neighbours in memory, zeroed, reused, blocks freed.
#include "library_state.h"
#include "world/chunk_records.h"

#include "gelvane.h"
#include "world/chunk_cache.h"
#include "world/region.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

bool BlockListed(const RecordBlock *block)
{
    for (const RecordBlock *b = Library.records.blocksWithRoom; b; b = b->next)
        if (b == block)
            return true;
    return false;
}

TEST(ChunkRecordsTest, HeadersTakenInARowLieSideBySideAndComeBackZeroed)
{
    // With the cache closed and the spare freed, no header is in use and no block left.
    CloseAll();
    FreeChunk(AcquireChunk(&Library.callerLoader.blockFillSlab));
    ASSERT_EQ(Library.records.blocksWithRoom, nullptr);
    std::vector<ChunkData *> taken;
    for (int i = 0; i < 3 * RECORDS_PER_BLOCK + 5; i++) {
        ChunkData *chunk = NewChunkRecord(&Library.callerLoader.blockFillSlab);
        ASSERT_NE(chunk, nullptr);
        ASSERT_NE(chunk->block, nullptr);
        ASSERT_EQ(chunk->pool, nullptr) << i;
        ASSERT_EQ(chunk->renderDepth, 0) << i;
        chunk->renderDepth = 77;
        chunk->image[100] = 5;
        taken.push_back(chunk);
    }
    // Fresh headers come one after another; a full block hands on to a new one.
    for (size_t i = 1; i < taken.size(); i++) {
        if (i % RECORDS_PER_BLOCK != 0) {
            ASSERT_EQ(taken[i], taken[i - 1] + 1) << i;
        }
    }

    // A header given back is the next one handed out, zeroed again.
    ChunkData *middle = taken[RECORDS_PER_BLOCK + 3];
    RecordBlock *block = middle->block;
    FreeChunkRecord(middle);
    EXPECT_TRUE(BlockListed(block));
    ChunkData *again = NewChunkRecord(&Library.callerLoader.blockFillSlab);
    EXPECT_EQ(again, middle);
    EXPECT_EQ(again->renderDepth, 0);
    EXPECT_EQ(again->image[100], 0);
    EXPECT_EQ(again->block, block);

    // Once every header of a block is back, in any order, the block is gone.
    std::vector<RecordBlock *> blocks;
    for (ChunkData *chunk : taken)
        if (blocks.empty() || blocks.back() != chunk->block)
            blocks.push_back(chunk->block);
    for (size_t i = 0; i < taken.size(); i += 2)
        FreeChunkRecord(taken[i]);
    for (size_t i = 1; i < taken.size(); i += 2)
        FreeChunkRecord(taken[i]);
    ASSERT_EQ(blocks.size(), 4u);
    for (RecordBlock *b : blocks)
        EXPECT_FALSE(BlockListed(b));
    EXPECT_EQ(Library.records.blocksWithRoom, nullptr);
}

TEST(ChunkRecordsTest, HeadersMadeOutsideABlockAreFreedWhole)
{
    // Fuzz targets and older callers allocate a record with calloc; FreeChunk frees it
    // whole, which the address sanitizer build checks.
    ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
    ASSERT_NE(chunk, nullptr);
    ClearChunkSections(chunk);
    FreeChunk(chunk);
}

} // namespace
