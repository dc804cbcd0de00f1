// The slabs that hold the records' section pools: pools never overlap, a slab whose pools
// are all free is filled again instead of a new one being mapped, the slab a thread leaves
// is filled by the next, and CloseAll gives back to the system what nothing uses.
#include "world/pool_slabs.h"

#include "gelvane.h"
#include "render/chunk_prefetch.h"
#include "world/chunk_cache.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace
{

struct Pool {
    uint8_t *bytes;
    PoolSlab *slab;
    size_t size;
};

std::vector<Pool> NewPools(int count, size_t size)
{
    std::vector<Pool> pools;
    for (int i = 0; i < count; i++) {
        Pool p{nullptr, nullptr, size};
        p.bytes = NewPool(size, &p.slab);
        EXPECT_NE(p.bytes, nullptr);
        if (!p.bytes)
            break;
        memset(p.bytes, i & 0xff, size);
        pools.push_back(p);
    }
    return pools;
}

void FreePools(std::vector<Pool> &pools)
{
    for (Pool &p : pools)
        FreePool(p.slab);
    pools.clear();
}

TEST(PoolSlabs, PoolsAreDisjointAndSlabsAreFilledAgainOnceFree)
{
    TrimPoolSlabs();
    const int64_t before = poolSlabCount.load();
    // 60 pools of 98,304 bytes, the largest a chunk needs, fill three slabs.
    std::vector<Pool> pools = NewPools(60, 98304);
    ASSERT_EQ(pools.size(), 60u);
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (size_t i = 0; i < pools.size(); i++) {
        const Pool &p = pools[i];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p.bytes) % POOL_ALIGNMENT, 0u);
        EXPECT_TRUE(std::all_of(p.bytes, p.bytes + p.size, [&](uint8_t b) { return b == i; }))
            << "pool " << i << " was overwritten";
        spans.push_back(
            {reinterpret_cast<uintptr_t>(p.bytes), reinterpret_cast<uintptr_t>(p.bytes) + p.size});
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); i++)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
    EXPECT_EQ(poolSlabCount.load() - before, 3);

    // Freed, the slabs but the one being filled go back.
    FreePools(pools);
    EXPECT_EQ(poolSlabCount.load() - before, 1);
    TrimPoolSlabs();
    EXPECT_EQ(poolSlabCount.load(), before);

    // A full slab whose pools are all free is filled again from its start.
    const int perSlab = int((POOL_SLAB_SIZE - POOL_ALIGNMENT) / 98304);
    pools = NewPools(perSlab, 98304);
    EXPECT_EQ(poolSlabCount.load() - before, 1);
    uint8_t *const first = pools[0].bytes;
    FreePools(pools);
    pools = NewPools(1, 98304);
    EXPECT_EQ(poolSlabCount.load() - before, 1);
    EXPECT_EQ(pools[0].bytes, first);
    FreePools(pools);
    TrimPoolSlabs();
    EXPECT_EQ(poolSlabCount.load(), before);
}

TEST(PoolSlabs, ASlabLeftByAnEndingThreadIsFilledByTheNext)
{
    TrimPoolSlabs();
    const int64_t before = poolSlabCount.load();
    std::vector<Pool> first, second;
    std::thread([&] {
        first = NewPools(4, 6144);
        ReleaseThreadSlab();
    }).join();
    std::thread([&] {
        second = NewPools(4, 6144);
        ReleaseThreadSlab();
    }).join();
    EXPECT_EQ(poolSlabCount.load() - before, 1);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].slab, first[0].slab);
    FreePools(first);
    FreePools(second);
    TrimPoolSlabs();
    EXPECT_EQ(poolSlabCount.load(), before);
}

TEST(PoolSlabs, CloseAllGivesBackTheSlabsOfADrawWithWorkers)
{
    fixture::World world(fixture::TempDir("gelvane-slabs"));
    fixture::ChunkContent c;
    c.layer(0, 100, 1); // seven sections: the grid takes more than two slabs
    for (int x = -6; x < 6; x++)
        for (int z = -6; z < 6; z++)
            world.chunk(x, z) = c;
    ASSERT_TRUE(world.write());
    CloseAll();
    const int64_t before = poolSlabCount.load();
    std::vector<unsigned char> bits(128 * 128 * 4);
    for (int threads : {1, 4}) {
        loaderThreadsOverride = threads;
        DrawMap(world.path().c_str(), 0.0, 0.0, 255, 128, 128, 1.0, bits.data(), 0, nullptr);
        EXPECT_GT(poolSlabCount.load(), before);
        CloseAll();
        // The spare record may keep its pool, and with it one slab.
        EXPECT_LE(poolSlabCount.load() - before, 1) << threads;
    }
    loaderThreadsOverride = 0;
}

} // namespace
