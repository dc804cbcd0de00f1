// Worlds of McRegion files: chunks 128 blocks high stored column by column, without
// biomes, read into the same records as Anvil chunks and drawn and named like them.
#include "caller_load.h"
#include "library_state.h"
#include "world/chunk_cache.h"
#include "world/region_format.h"

#include "fixture.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using fixture::Bytes;

// Index of block (x, y, z) in McRegion's arrays.
int ColumnIndex(int x, int y, int z)
{
    return y + z * MCREGION_HEIGHT + x * 2048;
}

void SetNibble(Bytes &nibbles, int i, int value)
{
    nibbles[size_t(i / 2)] = uint8_t(nibbles[size_t(i / 2)] | value << (i % 2) * 4);
}

// A McRegion chunk: stone up to y 60, with one column of wool of data 14 and light 11 at
// (3, 61, 5), glowstone at the top of the world at (15, 127, 15), and sky light throughout
// that the loader must not take for block light.
Bytes McRegionChunk(int32_t cx, int32_t cz)
{
    Bytes blocks(32768, 0), data(16384, 0), blockLight(16384, 0), skyLight(16384, 0xff);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++)
            for (int y = 0; y <= 60; y++)
                blocks[size_t(ColumnIndex(x, y, z))] = 1;
    blocks[size_t(ColumnIndex(3, 61, 5))] = 35;
    SetNibble(data, ColumnIndex(3, 61, 5), 14);
    SetNibble(blockLight, ColumnIndex(3, 61, 5), 11);
    blocks[size_t(ColumnIndex(15, 127, 15))] = 89;
    fixture::Nbt n;
    n.Compound("").Compound("Level");
    n.Int("xPos", cx).Int("zPos", cz).Long("LastUpdate", 1);
    n.ByteArray("Blocks", blocks).ByteArray("Data", data).ByteArray("SkyLight", skyLight);
    n.ByteArray("BlockLight", blockLight).ByteArray("HeightMap", Bytes(256, 0));
    n.List("Entities", 10, 0).List("TileEntities", 10, 0).End().End();
    return n.bytes();
}

class McRegionTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        CloseAll();
        dir = fixture::TempDir("gelvane-mcregion");
        fixture::Region region;
        region.put(0, 0, McRegionChunk(0, 0)).put(1, 0, McRegionChunk(1, 0));
        ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mcr", region.build()));
    }
    void TearDown() override
    {
        CloseAll();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(McRegionTest, ChunkLoadsInTheRecordLayout)
{
    ChunkData *chunk = LoadOnCaller(dir.c_str(), 1, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(ChunkBlock(chunk, 60 * 256 + 15 * 16 + 15), 1);
    EXPECT_EQ(ChunkBlock(chunk, 61 * 256 + 5 * 16 + 3), 35);
    EXPECT_EQ(ChunkBlock(chunk, 61 * 256 + 3 * 16 + 5), 0);
    EXPECT_EQ(ChunkBlock(chunk, 127 * 256 + 255), 89);
    EXPECT_EQ(ChunkLight(chunk, 61 * 256 + 5 * 16 + 3), 11);
    EXPECT_EQ(ChunkLight(chunk, 62 * 256 + 5 * 16 + 3), 0);
    for (int s = 8; s < CHUNK_SECTION_COUNT; s++)
        EXPECT_EQ(chunk->blockSections[s], EmptySection) << "section " << s;
    EXPECT_EQ(chunk->bottomY, 0);
    EXPECT_EQ(ChunkTop(chunk), 127) << "128 blocks high";
    EXPECT_EQ(chunk->biomes[0], NO_BIOME);
    DiscardChunk(chunk);
}

TEST_F(McRegionTest, DrawsAndNamesItsBlocks)
{
    std::vector<uint8_t> bits(32 * 16 * 4);
    DrawMap(dir.c_str(), 16, 8, 255, 32, 16, 1.0, bits.data(), 0, nullptr);
    GvDrawStatus status;
    GvGetDrawStatus(&status);
    EXPECT_GT(status.drawn, 0);
    EXPECT_EQ(status.unreadable, 0);
    struct Probe {
        int px, py;
        const char *name;
    };
    const Probe probes[] = {{0, 0, "Stone"}, {3, 5, "Wool"}, {31, 15, "Glowstone"}};
    for (const Probe &p : probes) {
        const char *biome = nullptr;
        int x = 0, z = 0;
        EXPECT_STREQ(IDBlock(p.px, p.py, 16, 8, 32, 16, 1.0, &x, &z, &biome), p.name)
            << "pixel " << p.px << ", " << p.py;
        EXPECT_EQ(x, p.px);
        EXPECT_EQ(z, p.py);
        EXPECT_STREQ(biome, "Unknown Biome");
    }
}

// The game keeps the McRegion files when it converts a world to Anvil: then only the
// Anvil files count, and a region that has only an old file is not drawn from it.
TEST_F(McRegionTest, AnvilFilesBesideThemWin)
{
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.1.0.mca", fixture::Region().build()));
    EXPECT_EQ(FindRegionFormat(dir.c_str()), REGION_ANVIL);
    ChunkReadResult result;
    EXPECT_EQ(LoadOnCaller(dir.c_str(), 0, 0, &result), nullptr);
    EXPECT_EQ(result, CHUNK_ABSENT);
    std::filesystem::remove(dir + "/region/r.1.0.mca");
    EXPECT_EQ(FindRegionFormat(dir.c_str()), REGION_MCREGION);
    EXPECT_EQ(FindRegionFormat((dir + "/nothing").c_str()), REGION_NONE);
}

// The format and height range a caller is told for each dimension, as DrawMap reads it.
TEST_F(McRegionTest, WorldFormatNamesTheFilesAndHeights)
{
    ASSERT_TRUE(fixture::WriteFile(dir + "/DIM-1/region/r.0.0.mca", fixture::Region().build()));
    struct Case {
        const char *world;
        int flags;
        int format, maxY;
    };
    const std::string missing = dir + "/nothing";
    const Case cases[] = {
        {dir.c_str(), RF_CAVE | RF_BLOCK_VARIANTS, GV_FORMAT_MCREGION, 127},
        {dir.c_str(), RF_NETHER, GV_FORMAT_ANVIL, 255},
        {dir.c_str(), RF_END, GV_FORMAT_NONE, -1},
        {missing.c_str(), 0, GV_FORMAT_NONE, -1},
        {nullptr, 0, GV_FORMAT_NONE, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.world ? c.world : "null") << " flags " << c.flags);
        GvWorldFormat format = {-5, -5, -5};
        EXPECT_EQ(GvGetWorldFormat(c.world, c.flags, &format), c.format);
        EXPECT_EQ(format.format, c.format);
        EXPECT_EQ(format.minY, 0);
        EXPECT_EQ(format.maxY, c.maxY);
    }
    EXPECT_EQ(GvGetWorldFormat(dir.c_str(), 0, nullptr), GV_FORMAT_MCREGION);
}

} // namespace
