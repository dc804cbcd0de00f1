// A redraw of the grid that the last DrawMap walked reuses that draw's lookups while the
// cache stands; whatever happened in between, the redraw draws what a draw from an empty
// cache draws, and reads the chunks that the cache lacks.
#include "library_state.h"
#include "render_test.h"

#include "render/chunk_prefetch.h"

#include <cstring>
#include <functional>

namespace
{

std::vector<float> gProgress; // values passed to RecordProgress

int RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
    return 0;
}

// Whether chunk (cx, cz) is one of the holes of a world with holes.
bool Hole(int cx, int cz)
{
    return (cx + 3 * cz) % 4 == 1;
}

// Chunk (cx, cz) of world variant: its own height and surface.
void PutChunk(fixture::World &w, int cx, int cz, int variant)
{
    fixture::ChunkContent &c = w.chunk(cx, cz);
    const int top = 20 + (cx * 7 + cz * 5 + variant * 11) % 40;
    c.layer(0, top, 1);
    c.layer(top, top, uint8_t((cx + cz + variant) % 2 ? 2 : 12));
}

// Chunks 0 to 11 by 0 to 7 of variant, optionally with holes.
void FillWorld(fixture::World &w, int variant, bool holes)
{
    for (int cx = 0; cx < 12; cx++)
        for (int cz = 0; cz < 8; cz++)
            if (!holes || !Hole(cx, cz))
                PutChunk(w, cx, cz, variant);
}

struct Drawn {
    std::vector<uint8_t> pixels;
    std::vector<float> progress;
};

// The view of the tests: the grid of chunks 1 to 6 by 0 to 4 at zoom 1, the buffer 8
// pixels into its first row, or the same grid dragged by a few pixels.
Drawn Draw(const std::string &world, double x = 40.0, double z = 24.0, double zoom = 1.0)
{
    const int width = 48, height = 32;
    Drawn d;
    d.pixels.assign(size_t(width) * height * 4, 0);
    gProgress.clear();
    DrawMap(world.c_str(), x, z, 255, width, height, zoom, d.pixels.data(), 0, RecordProgress);
    d.progress = gProgress;
    return d;
}

// The chunks of that grid that a world with holes has.
size_t GridChunksInWorld()
{
    size_t n = 0;
    for (int cz = 0; cz < 5; cz++)
        for (int cx = 1; cx < 7; cx++)
            n += !Hole(cx, cz);
    return n;
}

class GridScanTest : public RenderTest
{
};

TEST_F(GridScanTest, RedrawAfterAnyChangeDrawsWhatAnEmptyCacheDraws)
{
    struct Case {
        const char *what;
        std::function<void(const std::string &, fixture::World &)>
            between; // what happens after the first draw
        double x;    // centre of the redraw
    };
    const Case cases[] = {
        {"nothing", [](const std::string &, fixture::World &) {}, 40.0},
        {"the view dragged by three pixels", [](const std::string &, fixture::World &) {}, 43.0},
        {"a view elsewhere evicted part of the grid",
         [](const std::string &dir, fixture::World &) { Draw(dir, 150.0, 100.0); }, 40.0},
        {"CloseAll, then the world rewritten",
         [](const std::string &, fixture::World &w) {
             CloseAll();
             FillWorld(w, 1, false);
             ASSERT_TRUE(w.write());
         },
         40.0},
        {"a new palette",
         [](const std::string &, fixture::World &) {
             const unsigned int words[3] = {0, 0xFF00FF00, 0xFFFF0000};
             SetMapPalette(words, 3);
         },
         40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Library.knobs.cacheCapacityFloor = 40;
        Library.knobs.cacheCapacityLimit = 40;
        CloseAll();
        RestoreBuiltinPalette();
        world = fixture::World{dir};
        FillWorld(world, 0, true);
        ASSERT_TRUE(WriteWorld());
        const Drawn first = Draw(dir);
        EXPECT_EQ(first.progress.size(), GridChunksInWorld());
        c.between(dir, world);
        const Drawn again = Draw(dir, c.x);
        CloseAll();
        const Drawn fresh = Draw(dir, c.x);
        EXPECT_TRUE(again.pixels == fresh.pixels);
        if (std::string(c.what) == "nothing") {
            EXPECT_TRUE(again.progress.empty()) << "a warm redraw reads nothing";
        }
    }
}

// The cache is keyed by position alone: a second world drawn over the same grid keeps the
// chunks cached from the first and reads only the ones that the first world lacks.
TEST_F(GridScanTest, SecondWorldOverTheSameGridReadsTheChunksTheCacheLacks)
{
    FillWorld(world, 0, true);
    ASSERT_TRUE(WriteWorld());
    const std::string other = fixture::TempDir("gelvane-render-other");
    fixture::World full{other};
    FillWorld(full, 2, false);
    ASSERT_TRUE(full.write());

    Draw(dir);
    const Drawn second = Draw(other);
    EXPECT_EQ(second.progress.size(), 30 - GridChunksInWorld()) << "the holes of the first world";
    // What a draw from an empty cache gives for the world that the cache now stands for.
    const std::string mixedDir = fixture::TempDir("gelvane-render-mixed");
    fixture::World mixed{mixedDir};
    for (int cx = 0; cx < 12; cx++)
        for (int cz = 0; cz < 8; cz++)
            PutChunk(mixed, cx, cz, Hole(cx, cz) ? 2 : 0);
    ASSERT_TRUE(mixed.write());
    CloseAll();
    EXPECT_TRUE(second.pixels == Draw(mixedDir).pixels);
    // The library holds the region files it read; a held file keeps its folder on Windows.
    CloseAll();
    std::filesystem::remove_all(mixedDir);
    std::error_code ec;
    std::filesystem::remove_all(other, ec);
}

// Records that a draw has looked up but not yet copied may be evicted when it reads a
// chunk; a cache smaller than one row of the grid must still give every tile its own
// chunk, at whole and fractional zooms.
TEST_F(GridScanTest, CacheSmallerThanARowDrawsWhatALargeCacheDraws)
{
    FillWorld(world, 0, false);
    ASSERT_TRUE(WriteWorld());
    // One loading thread reuses each evicted record for the next chunk it reads.
    for (int threads : {1, 0}) {
        for (double zoom : {1.0, 2.5, 0.5}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, zoom " << zoom);
            Library.knobs.loaderThreads = threads;
            Library.knobs.cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
            Library.knobs.cacheCapacityLimit = CHUNK_CACHE_MAX_CAPACITY;
            CloseAll();
            const Drawn large = Draw(dir, 40.0, 24.0, zoom);
            Library.knobs.cacheCapacityFloor = 3;
            Library.knobs.cacheCapacityLimit = 3;
            CloseAll();
            const Drawn small = Draw(dir, 40.0, 24.0, zoom);
            EXPECT_TRUE(small.pixels == large.pixels);
            EXPECT_EQ(small.progress, large.progress);
        }
    }
}

} // namespace
