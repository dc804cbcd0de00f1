// The loading threads: started by the first draw that needs them, asleep between draws,
// woken only when some cell needs a read, ended by CloseAll; and grids too large for the
// scan are loaded by them too.
#include "render_test.h"

#include "render/chunk_prefetch.h"
#include "render/view_geometry.h"

namespace
{

class WorkerPoolTest : public RenderTest
{
  protected:
    // Chunks 0 to 7 by 0 to 7, each with a layer at a height of its own.
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int x = 0; x < 8; x++)
            for (int z = 0; z < 8; z++)
                world.chunk(x, z).layer(0, 10 + x + z, uint8_t(1 + (x + z) % 3));
        ASSERT_TRUE(WriteWorld());
    }

    std::vector<uint8_t> Draw(double x, double z, int width, int height, double zoom)
    {
        std::vector<uint8_t> bits(size_t(width) * height * 4);
        DrawMap(dir.c_str(), x, z, 255, width, height, zoom, bits.data(), 0, nullptr);
        return bits;
    }
};

TEST_F(WorkerPoolTest, ThreadsStartOnceSleepBetweenDrawsAndEndAtCloseAll)
{
    Library.knobs.loaderThreads = 3;
    CloseAll();
    const PrefetchState &pool = Library.prefetch;
    const int64_t started = pool.threadsStarted;
    // A 16 x 16 view around (24, 24) has a grid of 4 x 4 chunks, 1 to 4 on both axes.
    Draw(24.0, 24.0, 16, 16, 1.0);
    EXPECT_EQ(pool.threadsStarted - started, 3);
    EXPECT_EQ(pool.poolSize, 3);
    const int64_t rounds = pool.round;

    Draw(56.0, 24.0, 16, 16, 1.0); // a pan to chunks 3 to 6 wakes the same threads
    EXPECT_EQ(pool.threadsStarted - started, 3);
    EXPECT_EQ(pool.round, rounds + 1);

    // A view whose whole grid is cached wakes no thread: chunks 2 to 5 on both axes, once
    // the first draw has read them.
    Draw(40.0, 40.0, 16, 16, 1.0);
    const int64_t warm = pool.round;
    Draw(40.0, 40.0, 16, 16, 1.0);
    EXPECT_EQ(pool.round, warm);

    CloseAll();
    EXPECT_EQ(pool.poolSize, 0);
    Draw(24.0, 24.0, 16, 16, 1.0);
    EXPECT_EQ(pool.threadsStarted - started, 6);
}

// A draw that lacks a single chunk reads it on the calling thread: a worker would only keep
// the walk waiting for it.
TEST_F(WorkerPoolTest, ASingleMissingChunkIsReadWithoutWakingAThread)
{
    Library.knobs.loaderThreads = 3;
    CloseAll();
    const PrefetchState &pool = Library.prefetch;
    const std::vector<uint8_t> first = Draw(24.0, 24.0, 16, 16, 1.0);
    ForgetChunk(2, 2);
    const int64_t rounds = pool.round, loaded = Library.prefetchedChunks;
    EXPECT_EQ(Draw(24.0, 24.0, 16, 16, 1.0), first);
    EXPECT_EQ(pool.round, rounds);
    EXPECT_EQ(Library.prefetchedChunks, loaded);
    EXPECT_NE(FindChunk(2, 2), nullptr);
    CloseAll();
}

TEST_F(WorkerPoolTest, KnobKeepsTheThreadsThroughCloseAllForTheNextColdDraw)
{
    Library.knobs.loaderThreads = 3;
    CloseAll();
    const PrefetchState &pool = Library.prefetch;
    const std::vector<uint8_t> first = Draw(24.0, 24.0, 16, 16, 1.0);
    const int64_t started = pool.threadsStarted;
    Library.knobs.workersOutliveCloseAll = 1;
    CloseAll();
    EXPECT_EQ(pool.poolSize, 3);
    const int64_t loaded = Library.prefetchedChunks;
    EXPECT_EQ(Draw(24.0, 24.0, 16, 16, 1.0), first);
    EXPECT_EQ(Library.prefetchedChunks - loaded, 16); // the empty cache was filled by them
    EXPECT_EQ(pool.threadsStarted, started);
    Library.knobs.workersOutliveCloseAll = 0;
    CloseAll();
    EXPECT_EQ(pool.poolSize, 0);
}

TEST_F(WorkerPoolTest, GridsBeyondTheScanAreLoadedByTheWorkersBandByBand)
{
    // At one pixel per chunk a 512 x 512 view has 515 x 515 = 265,225 cells, more than the
    // scan of 262,144 records takes; the workers get the 64 chunks that the files list.
    const double zoom = MIN_ZOOM;
    Library.knobs.loaderThreads = 1;
    CloseAll();
    const std::vector<uint8_t> one = Draw(0.0, 0.0, 512, 512, zoom);
    for (int threads : {2, 4}) {
        SCOPED_TRACE(threads);
        Library.knobs.loaderThreads = threads;
        CloseAll();
        const int64_t before = Library.prefetchedChunks;
        EXPECT_EQ(Draw(0.0, 0.0, 512, 512, zoom), one);
        EXPECT_EQ(Library.prefetchedChunks - before, 64);
    }
}

} // namespace
