// The loader reads a chunk stored with each compression the game writes, in its region
// file and in the c.X.Z.mcc file beside it.
#include "world/chunk_cache.h"
#include "world/region.h"
#include "world/region_table.h"

#include "caller_load.h"

#include "fixture.h"
#include "lz4_fixture.h"

#include <gtest/gtest.h>

#include <string>

using fixture::Bytes;

namespace
{

TEST(RegionCompression, EveryCompressionInTheFileAndBesideItLoadsTheSameChunk)
{
    // Each value has its own place: a floor of block 7, a column of block 1 from height 1 to 90,
    // light 12 just above that column, and biome 6 on it.
    fixture::ChunkContent content;
    content.layer(0, 0, 7);
    content.column(3, 4, 1, 90, 1);
    content.light(3, 91, 4, 12);
    content.biome(3, 4, 6);

    // Adding 128 to a compression number says that the data lies in the .mcc file. The last case
    // sets that bit, since 130 is 128 + 2, but writes no such file.
    const struct {
        const char *what;
        uint8_t scheme;
        Bytes (*compress)(const Bytes &);
        bool external;
        bool loads;
    } kCases[] = {
        {"zlib", 2, [](const Bytes &b) { return fixture::ZlibCompress(b); }, false, true},
        {"gzip", 1, [](const Bytes &b) { return fixture::GzipCompress(b); }, false, true},
        {"uncompressed", 3, [](const Bytes &b) { return b; }, false, true},
        {"LZ4", 4, [](const Bytes &b) { return lz4_fixture::Lz4Stream(b); }, false, true},
        {"zlib in .mcc", 2 | 128, [](const Bytes &b) { return fixture::ZlibCompress(b); }, true,
         true},
        {"LZ4 in .mcc", 4 | 128, [](const Bytes &b) { return lz4_fixture::Lz4Stream(b); }, true,
         true},
        {"compression 5", 5, [](const Bytes &b) { return fixture::ZlibCompress(b); }, false, false},
        {"compression 130 without its .mcc", 130, nullptr, false, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string dir = fixture::TempDir("gelvane-compression");
        // Halves round down for negative chunks: -31 >> 5 is -1 and 40 >> 5 is 1, which gives the
        // region file's name below.
        const int32_t x = -31, z = 40; // region (-1, 1)
        const Bytes data = c.compress ? c.compress(fixture::ChunkNbt(x, z, content)) : Bytes{};
        fixture::Region region;
        if (c.external) {
            // The stored length counts the compression byte. With the data outside it is 1, with
            // the data inside it is the data's size plus 1.
            region.putRaw(x, z, 1, c.scheme, {});
            ASSERT_TRUE(fixture::WriteFile(dir + "/region/c.-31.40.mcc", data));
        } else {
            region.putRaw(x, z, int32_t(data.size() + 1), c.scheme, data);
        }
        ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.-1.1.mca", region.build()));
        ChunkData *chunk = LoadOnCaller(dir.c_str(), x, z);
        // The record is read after the region files are let go, so its content must not depend on
        // them.
        ClearRegions();
        ASSERT_EQ(chunk != nullptr, c.loads);
        if (!chunk)
            continue;
        // A block's index is y * 256 + z * 16 + x, so (3, 90, 4) is 23040 + 64 + 3 = 23107.
        EXPECT_EQ(ChunkBlock(chunk, 0 * 256 + 5 * 16 + 5), 7);
        EXPECT_EQ(ChunkBlock(chunk, 90 * 256 + 4 * 16 + 3), 1);
        EXPECT_EQ(ChunkBlock(chunk, 91 * 256 + 4 * 16 + 3), 0);
        EXPECT_EQ(ChunkLight(chunk, 91 * 256 + 4 * 16 + 3), 12);
        EXPECT_EQ(chunk->biomes[4 * 16 + 3], 6);
        DiscardChunk(chunk);
    }
}

} // namespace
