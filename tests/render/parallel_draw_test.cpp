// DrawMap with worker threads against DrawMap on the calling thread alone: the same
// pixels, progress calls, cache order and IDBlock answers, over a world with missing and
// damaged chunks, and with a cache smaller than the grid so that chunks are evicted while
// the walk still needs them: with a cache of one record, each chunk's western neighbour is
// gone when the walk draws it, though the worker drew the chunk against it.
#include "library_state.h"
#include "render_test.h"

#include "render/chunk_prefetch.h"

#include <cstring>
#include <string>

namespace
{

std::vector<float> gProgress; // values passed to RecordProgress

int RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
    return 0;
}

// Terrain that differs from chunk to chunk: hills of stone and grass, water in the
// hollows, a torch-lit cave and varied biomes, so that shading against the western
// neighbour and every render option show in the pixels.
fixture::ChunkContent Terrain(int cx, int cz)
{
    fixture::ChunkContent c;
    for (int x = 0; x < 16; x++) {
        for (int z = 0; z < 16; z++) {
            const int wx = cx * 16 + x, wz = cz * 16 + z;
            const int top = 58 + (wx * 7 + wz * 3) % 13 + ((wx / 5 + wz / 3) % 4);
            c.column(x, z, 0, top - 1, 1);
            c.set(x, top, z, 2);
            for (int y = top + 1; y <= 62; y++)
                c.set(x, y, z, 9);
            c.biome(x, z, uint8_t((wx + wz) & 15));
            if ((wx + 2 * wz) % 9 == 0) {
                c.column(x, z, 30, 34, 0);
                c.light(x, 31, z, (wx & 15));
            }
        }
    }
    return c;
}

// Chunks 0 to 13 by 0 to 11 of region (0, 0), with gaps and damage: some never
// written, some with a foreign compression byte, some whose zlib data is cut short or
// has a wrong checksum. Region (-1, 0) and the rows north of 0 are absent.
bool WriteTestWorld(const std::string &dir)
{
    fixture::Region region;
    for (int cz = 0; cz < 12; cz++) {
        for (int cx = 0; cx < 14; cx++) {
            const int kind = (cx * 5 + cz * 3) % 17;
            if (kind == 0)
                continue;
            fixture::Bytes nbt = fixture::ChunkNbt(cx, cz, Terrain(cx, cz));
            if (kind == 1) {
                region.putRaw(cx, cz, int32_t(nbt.size() + 1), 1, nbt);
            } else if (kind == 2 || kind == 3) {
                fixture::Bytes z = fixture::ZlibCompress(nbt);
                if (kind == 2)
                    z.resize(z.size() / 2);
                else
                    z.back() ^= 0x55;
                region.putRaw(cx, cz, int32_t(z.size() + 1), 2, z);
            } else {
                region.put(cx, cz, nbt);
            }
        }
    }
    return fixture::WriteFile(dir + "/region/r.0.0.mca", region.build());
}

struct View {
    double x, z, zoom;
    int width, height, depth, flags;
};

// One draw as the caller sees it.
struct Frame {
    std::vector<uint8_t> pixels;
    std::vector<float> progress;
    std::vector<std::string> answers; // IDBlock of every pixel: name, block x and z, biome
};

// The cache after the draws: keys oldest first, and each record's rendered content.
struct CacheState {
    std::vector<std::pair<int, int>> order;
    std::vector<std::vector<uint8_t>> records;
};

struct DrawRun {
    std::vector<Frame> frames;
    CacheState cache;
    int64_t prefetched = 0;
};

CacheState ReadCache()
{
    CacheState s;
    if (!Library.cache.insertRing)
        return s;
    for (int64_t n = Library.cache.evicted; n < Library.cache.inserted; n++) {
        const ChunkKey k = Library.cache.insertRing[n % Library.cache.capacity];
        s.order.emplace_back(k.x, k.z);
        const ChunkData *chunk = FindChunk(k.x, k.z);
        std::vector<uint8_t> bytes;
        if (chunk) {
            bytes.assign(chunk->image, chunk->image + sizeof chunk->image);
            bytes.insert(bytes.end(), chunk->heightMap, chunk->heightMap + 256);
            bytes.insert(bytes.end(), chunk->biomes, chunk->biomes + 256);
            bytes.push_back(chunk->missingNeighbour);
            for (int i = 0; i < CHUNK_BLOCK_COUNT; i += 97)
                bytes.push_back(ChunkBlock(chunk, i));
        }
        s.records.push_back(bytes);
    }
    return s;
}

Frame Draw(const std::string &dir, const View &v)
{
    Frame f;
    f.pixels.assign(size_t(v.width) * v.height * 4, 0);
    gProgress.clear();
    DrawMap(dir.c_str(), v.x, v.z, v.depth, v.width, v.height, v.zoom, f.pixels.data(), v.flags,
            RecordProgress);
    f.progress = gProgress;
    for (int py = 0; py < v.height; py++) {
        for (int px = 0; px < v.width; px++) {
            int bx = 0, bz = 0;
            const char *biome = "";
            const std::string name =
                IDBlock(px, py, v.x, v.z, v.width, v.height, v.zoom, &bx, &bz, &biome);
            f.answers.push_back(name + " " + std::to_string(bx) + " " + std::to_string(bz) + " " +
                                biome);
        }
    }
    return f;
}

// The same draws with threads workers, from an empty cache of the given size.
DrawRun DrawAll(const std::string &dir, const std::vector<View> &views, int threads,
                int32_t capacity)
{
    Library.knobs.loaderThreads = threads;
    Library.knobs.cacheCapacityFloor = capacity;
    Library.knobs.cacheCapacityLimit = capacity;
    CloseAll();
    DrawRun run;
    const int64_t before = Library.prefetchedChunks;
    for (const View &v : views)
        run.frames.push_back(Draw(dir, v));
    run.prefetched = Library.prefetchedChunks - before;
    run.cache = ReadCache();
    return run;
}

class ParallelDrawTest : public RenderTest
{
};

void ExpectSameRuns(const DrawRun &one, const DrawRun &many)
{
    ASSERT_EQ(one.frames.size(), many.frames.size());
    for (size_t i = 0; i < one.frames.size(); i++) {
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_TRUE(one.frames[i].pixels == many.frames[i].pixels);
        EXPECT_EQ(one.frames[i].progress, many.frames[i].progress);
        EXPECT_TRUE(one.frames[i].answers == many.frames[i].answers);
    }
    EXPECT_EQ(one.cache.order, many.cache.order);
    EXPECT_TRUE(one.cache.records == many.cache.records);
    EXPECT_EQ(one.prefetched, 0) << "one worker loads on the calling thread";
    EXPECT_GT(many.prefetched, 0) << "the workers loaded chunks";
}

// Cold, warm, panned, re-lit and re-cut views, the western edge moving onto and off
// the world, at zooms with whole and fractional tiles.
const std::vector<View> kViews = {
    {110.0, 90.0, 1.0, 150, 120, 255, 0},
    {110.0, 90.0, 1.0, 150, 120, 255, 0},
    {60.0, 100.0, 1.0, 150, 120, 255, RF_LIGHTING},
    {130.5, 70.25, 2.5, 160, 100, 80, RF_CAVE | RF_DEPTH_SHADING},
    {40.0, 40.0, 0.5, 90, 70, 255, RF_MOB_SPAWN | RF_HIDE_OBSCURED},
    {110.0, 90.0, 1.0, 150, 120, 255, 0},
};

TEST_F(ParallelDrawTest, WorkersGiveWhatTheCallingThreadAloneGives)
{
    ASSERT_TRUE(WriteTestWorld(dir));
    for (int32_t capacity : {CHUNK_CACHE_CAPACITY, 40, 1}) {
        SCOPED_TRACE("cache of " + std::to_string(capacity));
        const DrawRun one = DrawAll(dir, kViews, 1, capacity);
        for (int threads : {2, 5}) {
            SCOPED_TRACE(std::to_string(threads) + " workers");
            ExpectSameRuns(one, DrawAll(dir, kViews, threads, capacity));
        }
    }
}

// The grid of the first view has 12 x 10 = 120 chunks, more than the fresh cache of 40:
// the cache grows to the grid, and drawing the view again reads nothing from disk.
TEST_F(ParallelDrawTest, CacheGrowsToTheGridSoThatARedrawReadsNothing)
{
    ASSERT_TRUE(WriteTestWorld(dir));
    for (int threads : {1, 4}) {
        Library.knobs.loaderThreads = threads;
        Library.knobs.cacheCapacityFloor = 40;
        CloseAll();
        const View v = kViews[0];
        const Frame cold = Draw(dir, v);
        EXPECT_GT(cold.progress.size(), size_t(40));
        EXPECT_GE(Library.cache.capacity, 120);
        const Frame warm = Draw(dir, v);
        EXPECT_TRUE(warm.progress.empty()) << warm.progress.size() << " chunks read again";
        EXPECT_TRUE(warm.pixels == cold.pixels);
    }
}

bool gEmptyArmed = false; // EmptyCacheOnce empties the cache at its next call

int EmptyCacheOnce(float)
{
    if (gEmptyArmed)
        CloseAll();
    gEmptyArmed = false;
    return 0;
}

// A progress function that empties the cache in the middle of a draw frees records that
// the walk had looked up before; the walk must look them up again rather than use them.
TEST_F(ParallelDrawTest, ProgressFunctionMayEmptyTheCacheDuringADraw)
{
    ASSERT_TRUE(WriteTestWorld(dir));
    const View first = kViews[0], second = kViews[2];
    std::vector<std::vector<uint8_t>> frames;
    for (int threads : {1, 4}) {
        Library.knobs.loaderThreads = threads;
        CloseAll();
        std::vector<uint8_t> bits(size_t(second.width) * second.height * 4);
        DrawMap(dir.c_str(), first.x, first.z, first.depth, first.width, first.height, first.zoom,
                bits.data(), first.flags, nullptr);
        gEmptyArmed = true;
        DrawMap(dir.c_str(), second.x, second.z, second.depth, second.width, second.height,
                second.zoom, bits.data(), second.flags, EmptyCacheOnce);
        frames.push_back(bits);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

} // namespace
