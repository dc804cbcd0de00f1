// Faults found by the fuzzers and the hardening tests, each kept as the smallest input
// that showed it.
#include "caller_load.h"
#include "fixture.h"
#include "gelvane.h"
#include "world/chunk_cache.h"
#include "world/region.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using fixture::Bytes;

// A chunk with nothing but Biomes and an empty Sections list, with xPos and zPos only when
// asked for.
Bytes BareChunk(bool withPosition, int32_t x, int32_t z)
{
    fixture::Nbt n;
    n.Compound("").Compound("Level");
    if (withPosition)
        n.Int("xPos", x).Int("zPos", z);
    n.ByteArray("Biomes", Bytes(256, 4)).List("Sections", 10, 0).End().End();
    return n.bytes();
}

// A location entry that leads to another chunk's record, as one read while the game
// moves chunks or left behind by a crash does, must not put that chunk in this one's place.
TEST(Regression, EntryLeadingToAnotherChunksRecordIsMissing)
{
    const std::string dir = fixture::TempDir("gelvane-regression");
    fixture::Region region;
    region.put(0, 0, BareChunk(true, 0, 0));
    region.put(2, 0, BareChunk(false, 0, 0));
    Bytes file = region.build();
    // Chunk (1, 0) shares the sectors of chunk (0, 0), chunk (3, 0) those of chunk (2, 0).
    for (int b = 0; b < 4; b++) {
        file[4 + b] = file[b];
        file[12 + b] = file[8 + b];
    }
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", file));

    struct Case {
        int32_t x;
        bool loads;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {3, true}};
    for (const Case &c : cases) {
        ChunkData *chunk = LoadOnCaller(dir.c_str(), c.x, 0);
        EXPECT_EQ(chunk != nullptr, c.loads) << "chunk (" << c.x << ", 0)";
        if (chunk)
            DiscardChunk(chunk);
    }
    // The library holds the region files it read; a held file keeps its folder on Windows.
    CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A level.dat that ends inside a value, as one half written when the game stopped: the
// value reads as missing, not as its first bytes followed by zeros.
TEST(Regression, ValueCutByTheEndOfLevelDatIsZero)
{
    const std::string world = fixture::TempDir("gelvane-regression");
    struct Case {
        const char *what;
        Bytes nbt;
    };
    const Case cases[] = {
        {"SpawnZ", fixture::Nbt()
                       .Compound("")
                       .Compound("Data")
                       .Int("SpawnX", 100)
                       .Int("SpawnY", 64)
                       .tag(3, "SpawnZ")
                       .raw(Bytes{0xff, 0xff})
                       .bytes()},
        {"RandomSeed", fixture::Nbt()
                           .Compound("")
                           .Compound("Data")
                           .tag(4, "RandomSeed")
                           .raw(Bytes{0xfe, 0xdc, 0xba})
                           .bytes()},
        {"Pos", fixture::Nbt()
                    .Compound("")
                    .Compound("Data")
                    .Compound("Player")
                    .List("Pos", 6, 3)
                    .f64(1.5)
                    .f64(64.5)
                    .raw(Bytes{0x40, 0x24})
                    .bytes()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", fixture::GzipCompress(c.nbt)));
        int x = -1, y = -1, z = -1;
        GetSpawn(world.c_str(), &x, &y, &z);
        EXPECT_EQ(z, 0);
        long long seed = -1;
        GetRandomSeed(world.c_str(), &seed);
        EXPECT_EQ(seed, 0);
        GetPlayer(world.c_str(), &x, &y, &z);
        EXPECT_EQ(z, 0);
    }
    // The values before the cut are read as they are.
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", fixture::GzipCompress(cases[0].nbt)));
    GetSpawn(world.c_str(), &x, &y, &z);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 64);
    ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", fixture::GzipCompress(cases[2].nbt)));
    GetPlayer(world.c_str(), &x, &y, &z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 64);
    std::error_code ec;
    std::filesystem::remove_all(world, ec);
}

} // namespace
