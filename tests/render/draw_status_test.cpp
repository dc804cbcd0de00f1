#include "render_test.h"

#include "gelvane_ext.h"
#include "render/view_geometry.h"

namespace
{

using fixture::Bytes;

GvDrawStatus Status()
{
    GvDrawStatus status = {-1, -1, -1, -1};
    GvGetDrawStatus(&status);
    return status;
}

void ExpectStatus(const GvDrawStatus &s, int positions, int drawn, int absent, int unreadable)
{
    EXPECT_EQ(s.positions, positions);
    EXPECT_EQ(s.drawn, drawn);
    EXPECT_EQ(s.absent, absent);
    EXPECT_EQ(s.unreadable, unreadable);
}

class DrawStatusTest : public RenderTest
{
  protected:
    // Region (0, 0) holds chunks (0, 0) and (1, 0) whole, lists (2, 0) with a compression
    // byte the loader cannot take and (3, 0) as a chunk the game has not finished, which
    // counts as absent; chunk (0, 1) has an empty entry, and no other region file exists.
    void SetUp() override
    {
        RenderTest::SetUp();
        fixture::ChunkContent content;
        content.layer(0, 10, 1);
        const Bytes zlib = fixture::ZlibCompress(fixture::ChunkNbt(2, 0, content));
        const Bytes region = fixture::Region()
                                 .put(0, 0, fixture::ChunkNbt(0, 0, content))
                                 .put(1, 0, fixture::ChunkNbt(1, 0, content))
                                 .putRaw(2, 0, int32_t(zlib.size() + 1), 5, zlib)
                                 .put(3, 0,
                                      fixture::Nbt()
                                          .Compound("")
                                          .Int("DataVersion", 3955)
                                          .String("Status", "minecraft:features")
                                          .End()
                                          .bytes())
                                 .build();
        ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", region));
    }

    void Draw(int width, int height, uint8_t *bits)
    {
        DrawMap(dir.c_str(), 8.0, 8.0, 255, width, height, 1.0, bits, 0, nullptr);
    }
};

TEST_F(DrawStatusTest, CountsDrawnAbsentAndUnreadablePositionsColdAndWarm)
{
    // A 64 x 64 view around (8, 8) covers a grid of 7 x 7 chunks, -2 to 4 on both axes.
    ViewGeometry g;
    ASSERT_TRUE(ComputeViewGeometry(8.0, 8.0, 64, 64, 1.0, &g));
    ASSERT_EQ((g.countX + 1) * (g.countZ + 1), 49);
    ASSERT_TRUE(g.cx <= 0 && g.cx + g.countX >= 3 && g.cz <= 0 && g.cz + g.countZ >= 1);
    std::vector<uint8_t> bits(64 * 64 * 4);
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        Library.knobs.loaderThreads = threads;
        CloseAll();
        ExpectStatus(Status(), 0, 0, 0, 0);
        Draw(64, 64, bits.data());
        ExpectStatus(Status(), 49, 2, 46, 1);
        Draw(64, 64, bits.data()); // the two chunks from the cache, the others tried again
        ExpectStatus(Status(), 49, 2, 46, 1);
        Draw(64, 64, nullptr);
        ExpectStatus(Status(), 0, 0, 0, 0);
    }
}

TEST_F(DrawStatusTest, CloseAllForgetsTheLastDrawAndANullStatusIsIgnored)
{
    std::vector<uint8_t> bits(64 * 64 * 4);
    Draw(64, 64, bits.data());
    EXPECT_EQ(Status().drawn, 2);
    GvGetDrawStatus(nullptr);
    CloseAll();
    ExpectStatus(Status(), 0, 0, 0, 0);
}

} // namespace
