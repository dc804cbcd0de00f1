// The slabs that hold the records' section pools: pools never overlap, a slab whose pools
// are all free is filled again instead of a new one being mapped, the slab a thread leaves
// is filled by the next, and the slabs that CloseAll frees serve the next draw, which gives
// back to the system those it did not use.
#include "library_state.h"
#include "world/pool_slabs.h"

#include "gelvane.h"
#include "render/chunk_prefetch.h"
#include "world/chunk_cache.h"
#include "world/region.h"

#include "fixture.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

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

// Pools from the slab that fill names, as a loading thread takes them.
std::vector<Pool> NewPools(int count, size_t size, PoolSlab **fill = &Library.callerLoader.fillSlab)
{
    std::vector<Pool> pools;
    for (int i = 0; i < count; i++) {
        Pool p{nullptr, nullptr, size};
        p.bytes = NewPool(size, SLAB_POOLS, fill, &p.slab);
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

// Gives back every slab that nothing uses, so that a test starts from a known count.
int64_t SlabsInUse()
{
    LeaveFillSlab(&Library.callerLoader.blockFillSlab);
    TrimPoolSlabs(&Library.callerLoader.fillSlab);
    ReleaseIdleSlabs();
    return Library.slabs.mapped.load();
}

TEST(PoolSlabs, PoolsAreDisjointAndSlabsAreFilledAgainOnceFree)
{
    const int64_t before = SlabsInUse();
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
    EXPECT_EQ(Library.slabs.mapped.load() - before, 3);

    // Freed, the two full slabs are kept empty and filled again before any new one: 42
    // pools take the room left in the third and the two others.
    FreePools(pools);
    EXPECT_EQ(Library.slabs.emptyCount, 2);
    pools = NewPools(42, 98304);
    EXPECT_EQ(Library.slabs.mapped.load() - before, 3);
    FreePools(pools);

    // A full slab whose pools are all free is filled again from its start.
    EXPECT_EQ(SlabsInUse(), before);
    const int perSlab = int((POOL_SLAB_SIZE - POOL_ALIGNMENT) / 98304);
    pools = NewPools(perSlab, 98304);
    EXPECT_EQ(Library.slabs.mapped.load() - before, 1);
    uint8_t *const first = pools[0].bytes;
    FreePools(pools);
    pools = NewPools(1, 98304);
    EXPECT_EQ(Library.slabs.mapped.load() - before, 1);
    EXPECT_EQ(pools[0].bytes, first);
    FreePools(pools);
    EXPECT_EQ(SlabsInUse(), before);
}

TEST(PoolSlabs, ASlabLeftByAnEndingThreadIsFilledByTheNext)
{
    const int64_t before = SlabsInUse();
    std::vector<Pool> first, second;
    std::thread([&] {
        PoolSlab *fill = nullptr;
        first = NewPools(4, 6144, &fill);
        LeaveFillSlab(&fill);
    }).join();
    std::thread([&] {
        PoolSlab *fill = nullptr;
        second = NewPools(4, 6144, &fill);
        LeaveFillSlab(&fill);
    }).join();
    EXPECT_EQ(Library.slabs.mapped.load() - before, 1);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].slab, first[0].slab);
    FreePools(first);
    FreePools(second);
    EXPECT_EQ(SlabsInUse(), before);
}

// After CloseAll the slabs stay for the next draw, which gives back those it did not use.
TEST(PoolSlabs, TheDrawAfterCloseAllReusesTheSlabsAndGivesBackTheRest)
{
    fixture::World world(fixture::TempDir("gelvane-slabs"));
    fixture::ChunkContent c;
    c.layer(0, 100, 1); // seven sections: the 1,024 chunks take fourteen slabs
    for (int x = -16; x < 16; x++)
        for (int z = -16; z < 16; z++)
            world.chunk(x, z) = c;
    ASSERT_TRUE(world.write());
    CloseAll();
    const int64_t before = SlabsInUse();
    std::vector<unsigned char> bits(512 * 512 * 4);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Library.knobs.loaderThreads = threads;
        DrawMap(world.path().c_str(), 0.0, 0.0, 255, 512, 512, 1.0, bits.data(), 0, nullptr);
        const int64_t drawn = Library.slabs.mapped.load();
        EXPECT_GT(drawn, before + 1);
        CloseAll();
        EXPECT_EQ(Library.slabs.mapped.load(), drawn);
        // The same view again maps nothing new but for the slab that the spare record, kept
        // across CloseAll, may hold on to, and the part-filled slab each worker may leave.
        DrawMap(world.path().c_str(), 0.0, 0.0, 255, 512, 512, 1.0, bits.data(), 0, nullptr);
        EXPECT_LE(Library.slabs.mapped.load(), drawn + 1 + threads);
        // A view of no chunks gives back all but the slabs that the spare record may keep.
        CloseAll();
        DrawMap(world.path().c_str(), 4000.0, 4000.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        EXPECT_LE(Library.slabs.mapped.load() - before, 2);
    }
    Library.knobs.loaderThreads = 0;
    CloseAll();
}

} // namespace

namespace
{

std::vector<PoolSlab *> SlabsOf(const std::vector<Pool> &pools)
{
    std::vector<PoolSlab *> slabs;
    for (const Pool &p : pools)
        slabs.push_back(p.slab);
    std::sort(slabs.begin(), slabs.end());
    slabs.erase(std::unique(slabs.begin(), slabs.end()), slabs.end());
    return slabs;
}

// CloseAll gives back at once the emptied slabs beyond the 64 MiB it keeps for the next
// draw, and that draw gives back those it did not take. Those given back are lent where the
// system allows it: the next draw takes them again, with whatever pages the system left.
TEST(PoolSlabs, CloseAllKeepsAtMostSixtyFourMiBOfEmptySlabs)
{
    const int64_t before = SlabsInUse();
    const int perSlab = int((POOL_SLAB_SIZE - POOL_ALIGNMENT) / 98304);
    std::vector<unsigned char> bits(16 * 16 * 4);
    for (const bool drawFirst : {false, true}) {
        SCOPED_TRACE(drawFirst ? "a draw after CloseAll" : "pools taken after CloseAll");
        std::vector<Pool> pools = NewPools(perSlab * 40, 98304);
        ASSERT_EQ(Library.slabs.mapped.load() - before, 40);
        const std::vector<PoolSlab *> first = SlabsOf(pools);
        FreePools(pools);
        CloseAll();
        EXPECT_LE(Library.slabs.mapped.load() - before, KEPT_EMPTY_SLABS);
        EXPECT_GE(Library.slabs.mapped.load() - before, KEPT_EMPTY_SLABS - 1);
        if (drawFirst) {
            DrawMap(nullptr, 0.0, 0.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
            EXPECT_EQ(Library.slabs.lentCount, 0);
            EXPECT_EQ(SlabsInUse(), before);
            continue;
        }
#if defined(MADV_FREE) || defined(_WIN32)
        EXPECT_GE(Library.slabs.lentCount, 40 - KEPT_EMPTY_SLABS);
        pools = NewPools(perSlab * 40, 98304);
        EXPECT_EQ(Library.slabs.lentCount, 0);
        EXPECT_EQ(Library.slabs.mapped.load() - before, 40);
        EXPECT_EQ(SlabsOf(pools), first) << "a slab was mapped afresh while lent ones waited";
        FreePools(pools);
#endif
        EXPECT_EQ(SlabsInUse(), before);
    }
}

} // namespace
