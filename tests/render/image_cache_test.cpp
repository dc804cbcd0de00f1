// Draws below zoom 1 with the image cache against draws without it: the same pixels and
// status through pans, stale stamps and chunks read again, while a chunk cache far smaller
// than the view makes the cache the only source of a warm redraw.
#include "render_test.h"

#include "gelvane_ext.h"
#include "render/image_cache.h"
#include "render/view_geometry.h"

#include <cstring>
#include <filesystem>
#include <map>

namespace
{

using fixture::Bytes;

constexpr int WIDTH = 96;
constexpr int HEIGHT = 64;
constexpr int SMALL_CACHE = 16; // records, far fewer than any view below holds

int gReads; // calls of CountRead: chunks read from disk

int CountRead(float)
{
    gReads++;
    return 0;
}

// Where a column's ground stands: uneven, so that every chunk's western column is shaded
// against its neighbour.
int GroundHeight(int bx, int bz)
{
    const uint32_t h = uint32_t(bx) * 73856093u ^ uint32_t(bz) * 19349663u;
    return 40 + int(h % 13);
}

struct Frame {
    std::vector<uint8_t> bits = std::vector<uint8_t>(WIDTH * HEIGHT * 4);
    GvDrawStatus status = {};
};

// Pixels in which two frames differ.
int Differing(const Frame &a, const Frame &b)
{
    int n = 0;
    for (size_t i = 0; i < a.bits.size(); i += 4)
        n += memcmp(&a.bits[i], &b.bits[i], 4) != 0;
    return n;
}

bool SameStatus(const GvDrawStatus &a, const GvDrawStatus &b)
{
    return a.positions == b.positions && a.drawn == b.drawn && a.absent == b.absent &&
           a.unreadable == b.unreadable;
}

class ImageCacheTest : public RenderTest
{
  protected:
    // Chunks x -20 to 11 and z -12 to 11 over four regions, without those where
    // (x * 7 + z * 3) % 11 is 0, and chunk (3, 3) listed but unreadable.
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(WriteRegions(INT32_MIN));
    }

    void TearDown() override
    {
        Library.images.off = 0;
        Library.images.byteLimit = IMAGE_CACHE_BYTES;
        RenderTest::TearDown();
    }

    // Writes the regions; chunk (changedX, 0), when there is one, has stone as its ground.
    // The files of each variant are built once for all the tests.
    bool WriteRegions(int changedX)
    {
        static std::map<int, std::vector<Bytes>> built;
        std::vector<Bytes> &files = built[changedX];
        if (files.empty())
            for (int rx = -1; rx <= 0; rx++)
                for (int rz = -1; rz <= 0; rz++)
                    files.push_back(BuildRegion(rx, rz, changedX));
        size_t n = 0;
        for (int rx = -1; rx <= 0; rx++) {
            for (int rz = -1; rz <= 0; rz++) {
                const std::string path =
                    dir + "/region/r." + std::to_string(rx) + "." + std::to_string(rz) + ".mca";
                if (!fixture::WriteFile(path, files[n++]))
                    return false;
            }
        }
        return true;
    }

    static Bytes BuildRegion(int rx, int rz, int changedX)
    {
        fixture::Region region;
        for (int cx = rx * 32; cx < rx * 32 + 32; cx++) {
            for (int cz = rz * 32; cz < rz * 32 + 32; cz++) {
                if (cx < -20 || cx > 11 || cz < -12 || cz > 11 || (cx * 7 + cz * 3) % 11 == 0)
                    continue;
                if (cx == 3 && cz == 3)
                    region.putRaw(cx, cz, 5, 3, Bytes{1, 2, 3, 4});
                else
                    region.put(
                        cx, cz,
                        fixture::ChunkNbt(cx, cz, Content(cx, cz, cx == changedX && cz == 0)));
            }
        }
        return region.build();
    }

    static fixture::ChunkContent Content(int cx, int cz, bool changed)
    {
        fixture::ChunkContent c;
        for (int x = 0; x < 16; x++) {
            for (int z = 0; z < 16; z++) {
                const int h = GroundHeight(cx * 16 + x, cz * 16 + z);
                c.column(x, z, 0, h - 1, 1);
                c.set(x, h, z, changed ? 1 : 2);
                if (h < 44)
                    c.column(x, z, h + 1, 44, 9); // ponds in the hollows
            }
        }
        return c;
    }

    Frame Draw(double x, double z, double zoom, int depth = 255, int flags = 0)
    {
        Frame f;
        DrawMap(dir.c_str(), x, z, depth, WIDTH, HEIGHT, zoom, f.bits.data(), flags, CountRead);
        GvGetDrawStatus(&f.status);
        return f;
    }

    // The chunk cache that every test below draws with: small enough that a redraw finds
    // no view's chunks in it.
    static void UseSmallChunkCache()
    {
        Library.knobs.cacheCapacityFloor = SMALL_CACHE;
        Library.knobs.cacheCapacityLimit = SMALL_CACHE;
        CloseAll();
    }

    // Draws without the image cache and with a chunk cache that keeps every chunk.
    static void UseChunkCacheAlone()
    {
        Library.knobs.cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
        Library.knobs.cacheCapacityLimit = CHUNK_CACHE_MAX_CAPACITY;
        Library.images.off = 1;
        CloseAll();
    }

    static void UseImageCache()
    {
        Library.images.off = 0;
        UseSmallChunkCache();
    }
};

struct ZoomCase {
    const char *what;
    double zoom;
    bool served; // drawn from the image cache, so that a warm redraw reads nothing
};

const ZoomCase kZoomCases[] = {
    {"1/2: 8 x 8 pixels a chunk", 0.5, true},
    {"1/4: 4 x 4", 0.25, true},
    {"1/16: one pixel a chunk", 0.0625, true},
    {"0.15: tiles of 2 showing source columns 0 and 6, gathered from 8 x 8", 0.15, true},
    {"0.3: source columns 0, 3, 6 and 10, drawn from the chunk cache", 0.3, false},
};

// A view, pans east and south and then west past it (whose first columns then find their
// western neighbours), the view again, and a pan off the chunk grid, so that the buffer's
// edges cut tiles, in the order of the draws.
const double kViews[][2] = {{-64.0, 0.0},    {0.0, 32.0},  {-64.0, 0.0},
                            {-160.0, -16.0}, {-64.0, 0.0}, {-61.0, 3.0}};

TEST_F(ImageCacheTest, DrawsWhatTheChunkCacheAloneDrawsThroughPans)
{
    for (const ZoomCase &c : kZoomCases) {
        UseChunkCacheAlone();
        std::vector<Frame> expected;
        for (const auto &v : kViews)
            expected.push_back(Draw(v[0], v[1], c.zoom));
        const Frame expectedWarm = Draw(kViews[0][0], kViews[0][1], c.zoom);

        Library.images.off = 0;
        if (c.served)
            UseSmallChunkCache();
        else
            CloseAll();
        for (size_t i = 0; i < std::size(kViews); i++) {
            const Frame f = Draw(kViews[i][0], kViews[i][1], c.zoom);
            EXPECT_EQ(Differing(f, expected[i]), 0) << c.what << ", draw " << i;
            EXPECT_TRUE(SameStatus(f.status, expected[i].status)) << c.what << ", draw " << i;
        }
        gReads = 0;
        const Frame warm = Draw(kViews[0][0], kViews[0][1], c.zoom);
        EXPECT_EQ(Differing(warm, expectedWarm), 0) << c.what;
        if (c.served) {
            EXPECT_EQ(gReads, 0) << c.what;
            EXPECT_GT(Library.images.bytes, 0) << c.what;
            // Each view again, now that the cache knows what the pans after it found.
            for (size_t i = 1; i < std::size(kViews); i++) {
                gReads = 0;
                Draw(kViews[i][0], kViews[i][1], c.zoom);
                EXPECT_EQ(gReads, 0) << c.what << ", view " << i << " again";
            }
        }
    }
}

// Each change of stamp, made after the cache holds the view and has drawn it warm, against
// a first draw with the change and no image cache.
TEST_F(ImageCacheTest, PaletteDepthAndFlagsMakeCachedImagesStale)
{
    const unsigned int colors[3] = {0x00000000u, 0x808080ffu, 0xff2000ffu};
    struct Change {
        const char *what;
        int depth;
        int flags;
        bool palette;
    };
    const Change changes[] = {
        {"the palette", 255, 0, true},
        {"the depth", 43, 0, false},
        {"a flag", 255, RF_LIGHTING, false},
        {"the cave view", 255, RF_CAVE, false},
    };
    for (const Change &c : changes) {
        for (double zoom : {0.25, 0.0625}) {
            UseImageCache();
            Draw(-64.0, 0.0, zoom);
            Draw(-64.0, 0.0, zoom); // warm: drawn from the cache as it stands
            if (c.palette)
                SetMapPalette(colors, 3);
            gReads = 0;
            const Frame changed = Draw(-64.0, 0.0, zoom, c.depth, c.flags);
            EXPECT_GT(gReads, 0) << c.what;
            const Frame again = Draw(-64.0, 0.0, zoom, c.depth, c.flags);

            UseChunkCacheAlone();
            const Frame expected = Draw(-64.0, 0.0, zoom, c.depth, c.flags);
            EXPECT_EQ(Differing(changed, expected), 0) << c.what << " at " << zoom;
            EXPECT_EQ(Differing(again, expected), 0) << c.what << " at " << zoom;
            RestoreBuiltinPalette();
        }
    }
}

// A chunk that a draw at zoom 1 reads again shows what it reads once the view zooms out,
// also after a warm redraw, and CloseAll forgets what the cache held.
TEST_F(ImageCacheTest, AChunkReadAgainReplacesItsImage)
{
    UseImageCache();
    const Frame before = Draw(-64.0, 0.0, 0.25);
    Draw(-64.0, 0.0, 0.25);
    ASSERT_TRUE(WriteRegions(-5));
    // The chunk cache has long dropped chunk (-5, 0), so a draw over it at zoom 1 reads it again.
    Draw(-5 * 16 + 8, 0.0, 1.0);
    const Frame after = Draw(-64.0, 0.0, 0.25);
    EXPECT_GT(Differing(after, before), 0);

    UseChunkCacheAlone();
    const Frame expected = Draw(-64.0, 0.0, 0.25);
    EXPECT_EQ(Differing(after, expected), 0);
}

// A region file that changed between draws is read again below zoom 1 too, without CloseAll.
TEST_F(ImageCacheTest, ARegionFileThatChangedIsReadAgain)
{
    UseImageCache();
    const Frame before = Draw(-64.0, 0.0, 0.25);
    Draw(-64.0, 0.0, 0.25);
    ASSERT_TRUE(WriteRegions(-5));
    const Frame after = Draw(-64.0, 0.0, 0.25);
    EXPECT_GT(Differing(after, before), 0);

    UseChunkCacheAlone();
    EXPECT_EQ(Differing(after, Draw(-64.0, 0.0, 0.25)), 0);
}

// A view's first column drawn without its western neighbours shades them once they
// arrive, also after a warm redraw that found them in neither cache.
TEST_F(ImageCacheTest, WesternNeighboursThatArriveShadeTheFirstColumn)
{
    struct View {
        double x, z, zoom;
    };
    struct NeighbourCase {
        const char *what;
        View first; // drawn twice; its grid's first column is the one the case is about
        View west;  // brings the neighbours of that column, and not the column itself
        View last;
    };
    const NeighbourCase cases[] = {
        {"read by a draw at zoom 4 beside the view, the view again",
         {0.0, 0.0, 0.5},
         {-140.0, 8.0, 4.0},
         {0.0, 0.0, 0.5}},
        {"drawn in a view west of it, the view again",
         {96.0, 0.0, 0.5},
         {-140.0, 0.0, 0.5},
         {96.0, 0.0, 0.5}},
        {"drawn in a view west of it, then a view across the region edge at its west",
         {96.0, 0.0, 0.5},
         {-140.0, 0.0, 0.5},
         {0.0, 0.0, 0.5}},
    };
    for (const NeighbourCase &c : cases) {
        ViewGeometry first, west;
        ASSERT_TRUE(ComputeViewGeometry(c.first.x, c.first.z, WIDTH, HEIGHT, c.first.zoom, &first));
        ASSERT_TRUE(ComputeViewGeometry(c.west.x, c.west.z, WIDTH, HEIGHT, c.west.zoom, &west));
        ASSERT_EQ(west.cx + west.countX, first.cx - 1) << c.what;
        auto draws = [&] {
            std::vector<Frame> frames;
            for (const View &v : {c.first, c.first, c.west, c.last})
                frames.push_back(Draw(v.x, v.z, v.zoom));
            return frames;
        };
        UseChunkCacheAlone();
        const std::vector<Frame> expected = draws();
        UseImageCache();
        const std::vector<Frame> got = draws();
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(Differing(got[i], expected[i]), 0) << c.what << ", draw " << i;
            EXPECT_TRUE(SameStatus(got[i].status, expected[i].status)) << c.what << ", draw " << i;
        }
    }
}

// A region file of the view that appears, grows, is written again with a chunk changed and
// vanishes between two draws at zoom 1/16 is seen at each, where the cache knew its region
// all absent before.
TEST_F(ImageCacheTest, SeesARegionFileAppearGrowChangeAndVanishAtTheSmallestZoom)
{
    const std::string path = dir + "/region/r.1.0.mca";
    auto chunk = [](int cx, bool changed) {
        return fixture::ChunkNbt(cx, 0, Content(cx, 0, changed));
    };
    const std::vector<Bytes> files = {
        fixture::Region().put(33, 0, chunk(33, false)).build(),
        fixture::Region().put(33, 0, chunk(33, false)).put(34, 0, chunk(34, false)).build(),
        fixture::Region()
            .put(33, 0, chunk(33, true))
            .stamp(33, 0, 1000)
            .put(34, 0, chunk(34, false))
            .build(),
    };
    // Puts state n of the file in place under a new name, as a program saving it whole
    // does; past the last state the file is gone. Under Wine a rename over a file that the
    // library holds open is refused, and a deleted file stays while a handle holds it, so
    // on Windows the file is written again in place, as the game itself does, and the last
    // state is left out.
#if defined(_WIN32)
    const size_t states = files.size() - 1;
#else
    const size_t states = files.size();
#endif
    auto writeState = [&](size_t n) {
        if (n >= files.size()) {
            std::filesystem::remove(path);
            return;
        }
#if defined(_WIN32)
        ASSERT_TRUE(fixture::WriteFile(path, files[n]));
#else
        ASSERT_TRUE(fixture::WriteFile(path + ".new", files[n]));
        std::filesystem::rename(path + ".new", path);
#endif
    };
    std::vector<Frame> expected;
    for (size_t n = 0; n <= states; n++) {
        writeState(n);
        UseChunkCacheAlone();
        expected.push_back(Draw(0.0, 0.0, 0.0625));
    }
    std::filesystem::remove(path);

    UseImageCache();
    Draw(0.0, 0.0, 0.0625);
    Draw(0.0, 0.0, 0.0625);
    for (size_t n = 0; n <= states; n++) {
        writeState(n);
        const Frame f = Draw(0.0, 0.0, 0.0625);
        EXPECT_EQ(Differing(f, expected[n]), 0) << "state " << n;
        EXPECT_TRUE(SameStatus(f.status, expected[n].status)) << "state " << n;
    }
    EXPECT_EQ(expected[0].status.drawn + 1, expected[1].status.drawn);
}

int CloseAllOnRead(float)
{
    CloseAll();
    return 0;
}

// A progress function may empty both caches in the middle of a walk below zoom 1.
TEST_F(ImageCacheTest, AProgressFunctionMayCallCloseAll)
{
    UseImageCache();
    Draw(-64.0, 0.0, 0.25);
    std::vector<uint8_t> bits(WIDTH * HEIGHT * 4);
    DrawMap(dir.c_str(), 0.0, 32.0, 255, WIDTH, HEIGHT, 0.25, bits.data(), 0, CloseAllOnRead);
    const Frame f = Draw(-64.0, 0.0, 0.25);

    UseChunkCacheAlone();
    EXPECT_EQ(Differing(f, Draw(-64.0, 0.0, 0.25)), 0);
}

TEST_F(ImageCacheTest, StaysWithinItsBoundAndStillDrawsTheView)
{
    UseChunkCacheAlone();
    const Frame expected = Draw(-64.0, 0.0, 0.0625);

    // Room for two pages and the images of one: the four regions cannot all stay.
    UseImageCache();
    Library.images.byteLimit = 2 * int64_t(sizeof(ImagePage)) + int64_t(sizeof(PageImages));
    for (int i = 0; i < 3; i++) {
        const Frame f = Draw(-64.0, 0.0, 0.0625);
        EXPECT_EQ(Differing(f, expected), 0) << "draw " << i;
        EXPECT_TRUE(SameStatus(f.status, expected.status)) << "draw " << i;
        EXPECT_LE(Library.images.bytes, Library.images.byteLimit);
        EXPECT_GT(Library.images.bytes, 0);
    }
    CloseAll();
    EXPECT_EQ(Library.images.bytes, 0);
}

} // namespace
