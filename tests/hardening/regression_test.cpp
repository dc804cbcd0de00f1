// Faults found by the fuzzers and the hardening tests, each kept as the smallest input
// that showed it.
#include "fixture.h"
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
        ChunkData *chunk = LoadChunk(dir.c_str(), c.x, 0);
        EXPECT_EQ(chunk != nullptr, c.loads) << "chunk (" << c.x << ", 0)";
        if (chunk)
            DiscardChunk(chunk);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
