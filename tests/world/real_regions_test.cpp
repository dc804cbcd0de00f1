// Loads every chunk of two region files written by the game (1.12.2 and 1.8.9), fetched
// into the build tree before this test runs.
#include "caller_load.h"
#include "world/region.h"

#include "world/chunk_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace
{

// Biome ids that the game of these versions defines.
const std::set<int> kBiomeIds = [] {
    std::set<int> ids;
    for (int id = 0; id <= 39; id++)
        ids.insert(id);
    for (int id : {127, 129, 130, 131, 132, 133, 134, 140, 149, 151, 155,
                   156, 157, 158, 160, 161, 162, 163, 164, 165, 166, 167})
        ids.insert(id);
    return ids;
}();

struct RealRegion {
    const char *version;
    int rx, rz;
    int chunks; // chunks present in the file
};

const RealRegion kRegions[] = {
    {"1.12.2", 0, -1, 105},
    {"1.8.9", -1, 0, 300},
};

TEST(RealRegionFiles, EveryChunkLoadsWithTerrainAndKnownBiomes)
{
    const std::string root = GELVANE_REAL_REGIONS_DIR;
    for (const RealRegion &region : kRegions) {
        SCOPED_TRACE(region.version);
        const std::string dir = root + "/" + region.version;
        const std::string path = dir + "/region/r." + std::to_string(region.rx) + "." +
                                 std::to_string(region.rz) + ".mca";
        FILE *file = fopen(path.c_str(), "rb");
        // GTEST_SKIP returns from the whole test, so when the first file is missing the second one
        // is not tried either.
        if (!file)
            GTEST_SKIP() << "the real region files were not fetched (npm or its registry "
                            "unreachable): "
                         << path;
        unsigned char header[4096];
        const size_t got = fread(header, 1, sizeof header, file);
        // The file is closed before the size check, since a failing ASSERT returns at once and
        // would leave it open.
        fclose(file);
        ASSERT_EQ(got, sizeof header);

        int loaded = 0;
        // The first 4096 bytes hold 1024 entries of four bytes: three for the first sector, high
        // byte first, and one for the sector count. A first sector of zero marks a chunk the file
        // does not have.
        for (int entry = 0; entry < 1024; entry++) {
            if (!(header[entry * 4] | header[entry * 4 + 1] | header[entry * 4 + 2]))
                continue;
            // Entries run along x first. Entry 33 of region (0, -1) is chunk (1, -31): 0 * 32 + 33
            // % 32 and -1 * 32 + 33 / 32.
            const int32_t x = region.rx * 32 + entry % 32;
            const int32_t z = region.rz * 32 + entry / 32;
            SCOPED_TRACE(testing::Message() << "chunk " << x << ", " << z);
            ChunkData *chunk = LoadOnCaller(dir.c_str(), x, z);
            ASSERT_NE(chunk, nullptr);
            loaded++;
            for (int column = 0; column < 256; column++) {
                // Bedrock at the bottom and the surface well above it, below the sky.
                ASSERT_EQ(ChunkBlock(chunk, column), 7) << "column " << column;
                // Walks down from the sky to the highest block that is not air. It stops at 0 in a
                // column of air, which the lower bound then rejects.
                int top = 255;
                while (top > 0 && ChunkBlock(chunk, top * 256 + column) == 0)
                    top--;
                ASSERT_GE(top, 30) << "column " << column;
                ASSERT_LE(top, 160) << "column " << column;
                ASSERT_EQ(kBiomeIds.count(chunk->biomes[column]), 1u)
                    << "column " << column << " biome " << int(chunk->biomes[column]);
            }
            DiscardChunk(chunk);
        }
        // Without this count, a header read as all empty would pass, as no check inside the loop
        // would run.
        EXPECT_EQ(loaded, region.chunks);
    }
}

} // namespace
