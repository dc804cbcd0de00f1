/*
 * Drives DrawMap and its helpers against small generated worlds and compares pixels, cached chunks
 * and progress reports with values computed in the tests. The geometry and blit tests call one
 * stage directly, while the others write a world with WriteWorld, draw it and then look up what
 * stayed in the cache through FindChunk. The order matters: chunks must be filled before
 * WriteWorld, and FindChunk finds a chunk only after a draw has loaded it. Palette changes and
 * repeated draws within a test build on the cache left by the draw before. Progress values collect
 * in a global vector that the fixture empties before each test.
 */
#include "render_test.h"

#include "render/draw_map.h"
#include "render/view_geometry.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Global because the callback receives only the fraction and has no argument through which a test
// could pass its own storage.
std::vector<float> gProgress; // values passed to RecordProgress

int RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
    return 0;
}

class DrawMapTest : public RenderTest
{
  protected:
    // Clears gProgress as well, since values left by an earlier test in the same process would
    // break the exact comparisons and the empty() checks.
    void SetUp() override
    {
        RenderTest::SetUp();
        gProgress.clear();
    }
};

// One view and the grid expected for it. tile is the side of a chunk in pixels; countX and countZ
// are the last tile indices, so the grid has (countX + 1) * (countZ + 1) tiles. cx and cz name the
// first chunk, and ox and oz tell how many pixels of it lie west and north of the buffer.
struct GeometryCase {
    const char *what;
    double x, z, zoom;
    int width, height;
    int tile;
    int64_t countX, countZ, cx, cz, ox, oz;
};

// In these rows each count is size / tile + 2 in whole numbers, e.g. 800 / 16 + 2 = 52. In the
// first row the north edge is block -300, inside chunk -19, which starts at -304; hence oz is 4.
// The west edge, block -400, is exactly the start of chunk -25, so ox is 0.
const GeometryCase kGeometryCases[] = {
    {"800 x 600 at zoom 1 around the origin, north offset corrected", 0.0, 0.0, 1.0, 800, 600, 16,
     52, 39, -25, -19, 0, 4},
    {"1000 x 700 at zoom 2.5, west offset corrected", 100.3, -20.0, 2.5, 1000, 700, 40, 27, 19, -7,
     -10, 31, 0},
    {"zoom 1.3 rounds the tile down to 20 pixels", 8.0, 8.0, 1.3, 40, 40, 20, 4, 4, -1, -1, 11, 11},
    {"smallest zoom: one pixel per chunk", 0.0, 0.0, 0.0625, 10, 10, 1, 12, 12, -5, -5, 0, 0},
};

TEST_F(DrawMapTest, ViewGeometryPlacesTheFirstTileOfTheGrid)
{
    for (const GeometryCase &c : kGeometryCases) {
        ViewGeometry g;
        ASSERT_TRUE(ComputeViewGeometry(c.x, c.z, c.width, c.height, c.zoom, &g)) << c.what;
        EXPECT_EQ(g.tile, c.tile) << c.what;
        EXPECT_EQ(g.countX, c.countX) << c.what;
        EXPECT_EQ(g.countZ, c.countZ) << c.what;
        EXPECT_EQ(g.cx, c.cx) << c.what;
        EXPECT_EQ(g.cz, c.cz) << c.what;
        EXPECT_EQ(g.ox, c.ox) << c.what;
        EXPECT_EQ(g.oz, c.oz) << c.what;
    }
}

// The 800 x 600 view around the origin requests chunks -25 to 27 by -19 to 20; only the
// corner chunks of that grid and chunks just outside it exist.
TEST_F(DrawMapTest, RequestsEveryTileOfTheGridAndReportsOnlyDiskReads)
{
    // The two inside chunks are the first and the last tile of the grid. Each outside chunk lies
    // one step beyond a different side: west, north, east and south.
    const std::pair<int, int> inside[] = {{-25, -19}, {27, 20}};
    const std::pair<int, int> outside[] = {{-26, -19}, {-25, -20}, {28, 20}, {27, 21}};
    for (auto [x, z] : inside)
        world.chunk(x, z).layer(0, 10, 1);
    for (auto [x, z] : outside)
        world.chunk(x, z).layer(0, 10, 1);
    // The first tile row starts 4 pixels above the buffer: its row 4 is the top row.
    world.chunk(-25, -19).layer(11, 11, 3);
    // Gives row 4 another block than row 3, so that a draw shifted by one row would show a
    // different colour in the top row.
    for (int x = 0; x < 16; x++)
        world.chunk(-25, -19).column(x, 4, 11, 11, 41);
    ASSERT_TRUE(WriteWorld());

    std::vector<uint8_t> bits(800 * 600 * 4);
    DrawMap(dir.c_str(), 0.0, 0.0, 255, 800, 600, 1.0, bits.data(), 0, RecordProgress);

    for (auto [x, z] : inside)
        EXPECT_NE(FindChunk(x, z), nullptr) << x << "," << z;
    for (auto [x, z] : outside)
        EXPECT_EQ(FindChunk(x, z), nullptr) << x << "," << z;
    // The grid has 53 x 40 = 2120 tiles. A report carries the tile's index divided by that total,
    // so the first tile gives 0 and the last 2119 / 2120. Tiles without a chunk add no report.
    const float tiles = 53.0f * 40.0f;
    EXPECT_EQ(gProgress, (std::vector<float>{0.0f, (tiles - 1.0f) / tiles}));

    const ChunkData *first = FindChunk(-25, -19);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PixelAt(bits.data(), 800, 0, 0), ImagePixel(first->image, 0, 4));
    // Without this difference the check above would also pass with an offset of 3.
    EXPECT_NE(ImagePixel(first->image, 0, 3), ImagePixel(first->image, 0, 4));
    // Buffer row 11 plus the 4 hidden rows is row 15, the last row of the tile.
    EXPECT_EQ(PixelAt(bits.data(), 800, 15, 11), ImagePixel(first->image, 15, 15));

    // The same view again comes from the cache.
    DrawMap(dir.c_str(), 0.0, 0.0, 255, 800, 600, 1.0, bits.data(), 0, RecordProgress);
    // The vector was not cleared, so a size still at 2 means the second draw reported nothing.
    EXPECT_EQ(gProgress.size(), 2u);
}

// px and py are the buffer position of the tile's top-left corner; negative values cut the tile on
// the west or north.
struct BlitCase {
    const char *what;
    double zoom;
    int px, py;
    int width, height;
};

const BlitCase kBlitCases[] = {
    {"zoom 1, tile wholly inside: row copy", 1.0, 2, 1, 20, 18},
    {"zoom 1, tile cut on the west: pixel copy", 1.0, -3, 0, 20, 18},
    {"zoom 1, tile cut on the east and south", 1.0, 10, 9, 20, 18},
    {"zoom 1.3 drops source row and column 15", 1.3, 0, 0, 24, 24},
    {"zoom 2.5 cut on the north", 2.5, 3, -7, 50, 40},
    {"zoom 10 cut on all sides", 10.0, -35, -50, 90, 70},
    {"one pixel per chunk", 0.0625, 4, 4, 8, 8},
    {"tile west of the buffer", 1.0, -16, 0, 20, 18},
    {"tile south of the buffer", 1.0, 0, 18, 20, 18},
    {"zero-width buffer", 1.0, 0, 0, 0, 18},
};

// Every buffer pixel inside the tile gets the source pixel that nearest-neighbour
// scaling picks; pixels outside it keep their old value.
TEST_F(DrawMapTest, BlitChunkRunsScalesByNearestNeighbourAndClipsToTheBuffer)
{
    uint8_t image[CHUNK_IMAGE_BYTES];
    // i * 7 alone repeats after 256 bytes, which is 64 pixels or four image rows. Adding the pixel
    // number i / 4 keeps such rows apart, so a copy from the wrong row shows up.
    for (int i = 0; i < CHUNK_IMAGE_BYTES; i++)
        image[i] = uint8_t(i * 7 + i / 4);
    for (const BlitCase &c : kBlitCases) {
        SCOPED_TRACE(c.what);
        const int guard = 64; // bytes after the buffer that must stay untouched
        // With a width of 0 the vector holds the guard bytes alone, so any write at all is
        // noticed.
        std::vector<uint8_t> bits(size_t(c.width) * c.height * 4 + guard, 0x5A);
        BlitRuns runs;
        BuildBlitRuns(c.zoom, &runs);
        BlitChunkRuns(c.px, c.py, image, bits.data(), runs, c.width, c.height);
        // Must truncate as the blit does: 1.3 * 16 = 20.8 gives a tile of 20 pixels.
        const int tile = int(c.zoom * 16);
        int maxSource = 0;
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                const int tx = x - c.px, ty = y - c.py;
                Rgba expected = {0x5A, 0x5A, 0x5A, 0x5A};
                if (tx >= 0 && tx < tile && ty >= 0 && ty < tile) {
                    // Dividing by the unrounded zoom picks the source pixel. At zoom 2.5 with the
                    // tile 7 pixels above the buffer, the top buffer row has ty = 7 and reads
                    // source row int(2.8) = 2.
                    const int sx = int(tx / c.zoom), sy = int(ty / c.zoom);
                    maxSource = std::max({maxSource, sx, sy});
                    expected = ImagePixel(image, sx, sy);
                }
                ASSERT_EQ(PixelAt(bits.data(), c.width, x, y), expected) << x << "," << y;
            }
        }
        if (c.zoom == 1.3) {
            // The last tile pixel is 19, and 19 / 1.3 = 14.6, so source index 15 is never reached.
            EXPECT_EQ(maxSource, 14);
        }
        for (size_t i = bits.size() - guard; i < bits.size(); i++)
            ASSERT_EQ(bits[i], 0x5A);
    }
}

TEST_F(DrawMapTest, ViewOverMissingChunksIsTheCheckerboardEverywhere)
{
    ASSERT_TRUE(WriteWorld()); // level.dat only
    // Neither side is a multiple of 16, so the checkerboard tiles on the east and south are cut by
    // the buffer edge.
    const int width = 50, height = 37;
    std::vector<uint8_t> bits(width * height * 4 + 16, 0x5A);
    // The buffer's top-left corner lies on the corner of chunk (0, 0).
    DrawMap(dir.c_str(), 25.0, 18.5, 255, width, height, 1.0, bits.data(), 0, RecordProgress);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Cells are 4 x 4 pixels and the pattern restarts with each chunk: pixel (0, 0) is
            // 150, (4, 0) is 140 and (4, 4) is 150 again.
            const int c = ((x % 16) / 4 + (y % 16) / 4) % 2 == 0 ? 150 : 140;
            ASSERT_EQ(PixelAt(bits.data(), width, x, y), (Rgba{c, c, c, 128})) << x << "," << y;
        }
    }
    EXPECT_EQ(bits[width * height * 4], 0x5A);
    EXPECT_TRUE(gProgress.empty());
}

// Calls that have no drawable grid or no buffer write nothing and read nothing.
TEST_F(DrawMapTest, UnusableArgumentsDrawNothing)
{
    world.chunk(0, 0).layer(0, 10, 1);
    ASSERT_TRUE(WriteWorld());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one argument and keeps the rest usable, so a failure points to that
    // argument. Zoom 0.06 gives 0.96 pixels per chunk, which truncates to a tile of 0.
    const struct {
        const char *what;
        double x, z, zoom;
        int width, height;
        bool nullBits;
    } cases[] = {
        {"zoom below one pixel per chunk", 8, 8, 0.06, 16, 16, false},
        {"zoom 0", 8, 8, 0.0, 16, 16, false},
        {"zoom not a number", 8, 8, nan, 16, 16, false},
        {"zoom too large for a tile", 8, 8, 1e300, 16, 16, false},
        {"negative width", 8, 8, 1.0, -16, 16, false},
        {"negative height", 8, 8, 1.0, 16, -1, false},
        {"centre not a number", nan, 8, 1.0, 16, 16, false},
        {"centre beyond the block range", 8, inf, 1.0, 16, 16, false},
        {"centre at the end of the int range", 2147483647.0, 8, 1.0, 16, 16, false},
        {"null buffer", 8, 8, 1.0, 16, 16, true},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> bits(16 * 16 * 4, 0x5A);
        DrawMap(dir.c_str(), c.x, c.z, 255, c.width, c.height, c.zoom,
                c.nullBits ? nullptr : bits.data(), 0, RecordProgress);
        EXPECT_EQ(std::count(bits.begin(), bits.end(), 0x5A), long(bits.size())) << c.what;
        EXPECT_TRUE(gProgress.empty()) << c.what;
        // Chunk (0, 0) exists on disk and lies in the 16 x 16 view around (8, 8), so its absence
        // from the cache shows that the call ended before loading.
        EXPECT_EQ(FindChunk(0, 0), nullptr) << c.what;
    }

    int outX = 7;
    // For an unusable view IDBlock returns an empty string and leaves the outputs alone, so
    // callers must not read outX without having set it.
    EXPECT_STREQ(IDBlock(0, 0, 8, 8, 16, 16, 0.0, &outX, nullptr, nullptr), "");
    EXPECT_EQ(outX, 7);
}

TEST_F(DrawMapTest, ZeroSizeStillLoadsAndRendersTheGrid)
{
    world.chunk(1, 1).layer(0, 10, 1);
    ASSERT_TRUE(WriteWorld());
    // A real pointer is needed, because a null buffer would stop the draw before it loads
    // anything. The four bytes reveal a stray write.
    uint8_t sentinel[4] = {1, 2, 3, 4};
    // A size of 0 still gives counts of 0 / 16 + 2 = 2, a grid of 3 x 3 tiles that includes chunk
    // (1, 1).
    DrawMap(dir.c_str(), 0.0, 0.0, 255, 0, 0, 1.0, sentinel, 0, RecordProgress);
    const ChunkData *chunk = FindChunk(1, 1);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->renderDepth, 255);
    EXPECT_EQ(gProgress.size(), 1u);
    EXPECT_EQ(sentinel[0], 1);
    EXPECT_EQ(sentinel[3], 4);
}

TEST_F(DrawMapTest, DepthOutsideEveryWorldIsClampedToItsTopAndBottom)
{
    world.chunk(0, 0).layer(0, 255, 1);
    ASSERT_TRUE(WriteWorld());
    std::vector<uint8_t> bits(16 * 16 * 4);
    DrawMap(dir.c_str(), 8.0, 8.0, 1000, 16, 16, 1.0, bits.data(), RF_DEPTH_SHADING, nullptr);
    // renderDepth keeps the clamped depth, not the 1000 that was passed.
    EXPECT_EQ(FindChunk(0, 0)->renderDepth, 319);
    EXPECT_EQ(FindChunk(0, 0)->heightMap[0], 255);
    DrawMap(dir.c_str(), 8.0, 8.0, -100, 16, 16, 1.0, bits.data(), RF_DEPTH_SHADING, nullptr);
    EXPECT_EQ(FindChunk(0, 0)->renderDepth, -64);
    EXPECT_EQ(FindChunk(0, 0)->heightMap[0], 0) << "a chunk of numeric ids stops at its y 0";
}

TEST_F(DrawMapTest, NewPaletteRedrawsEveryCachedChunk)
{
    for (int x = 0; x < 3; x++)
        for (int z = 0; z < 3; z++)
            world.chunk(x, z).layer(0, 10, 1);
    ASSERT_TRUE(WriteWorld());
    // 48 pixels around block 24 cover chunks 0 to 2 exactly, so the whole buffer is stone and no
    // checkerboard mixes in.
    const int size = 48;
    std::vector<uint8_t> drawn(size * size * 4), again(size * size * 4);
    DrawMap(dir.c_str(), 24.0, 24.0, 255, size, size, 1.0, drawn.data(), 0, nullptr);
    EXPECT_EQ(ToRgb(PixelAt(drawn.data(), size, 20, 30)), (Rgb{96, 96, 96}));

    for (int x = 0; x < 3; x++)
        for (int z = 0; z < 3; z++)
            memset(FindChunk(x, z)->image, 0, CHUNK_IMAGE_BYTES);
    DrawMap(dir.c_str(), 24.0, 24.0, 255, size, size, 1.0, again.data(), 0, nullptr);
    EXPECT_EQ(PixelAt(again.data(), size, 20, 30), (Rgba{0, 0, 0, 0})) << "cached images reused";

    // A palette that changes no colour still makes every stored image stale.
    SetMapPalette(nullptr, 0);
    DrawMap(dir.c_str(), 24.0, 24.0, 255, size, size, 1.0, again.data(), 0, nullptr);
    EXPECT_EQ(again, drawn);

    // Red stone.
    const unsigned int words[2] = {0, 0xFF0000FF};
    SetMapPalette(words, 2);
    DrawMap(dir.c_str(), 24.0, 24.0, 255, size, size, 1.0, again.data(), 0, nullptr);
    // Without RF_LIGHTING the default light level applies, which turns red 255 into 239.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            ASSERT_EQ(PixelAt(again.data(), size, x, y), (Rgba{239, 0, 0, 255})) << x << "," << y;
}

// A translucent or invisible row changes where columns stop: alpha byte 254 never ends
// a scan, alpha byte 0 hides the block like air.
TEST_F(DrawMapTest, PaletteAlphaDecidesWhereColumnsStop)
{
    world.chunk(0, 0).layer(0, 63, 1);
    world.chunk(0, 0).layer(64, 64, 2);
    ASSERT_TRUE(WriteWorld());
    // The same two-layer chunk, grass at 64 over stone up to 63, serves all three rows, so only
    // the alpha bytes move the stopping height.
    const struct {
        const char *what;
        unsigned int stone, grass;
        int height;
        const char *name;
    } cases[] = {
        {"built-in-like opaque words", 0x787878FF, 0x78B34DFF, 64, "Grass"},
        {"grass invisible", 0x787878FF, 0x78B34D00, 63, "Stone"},
        {"stone and grass just short of opaque", 0x787878FE, 0x78B34DFE, HEIGHT_NONE, "Empty"},
    };
    for (const auto &c : cases) {
        const unsigned int words[3] = {0, c.stone, c.grass};
        // The chunk stays cached between rows; setting the palette is what makes the next draw
        // scan it again and refresh heightMap.
        SetMapPalette(words, 3);
        std::vector<uint8_t> bits(16 * 16 * 4);
        DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        EXPECT_EQ(FindChunk(0, 0)->heightMap[5 * 16 + 5], c.height) << c.what;
        int outX, outZ;
        const char *biome;
        // The name must agree with the height just checked: the block where the scan stopped, or
        // "Empty" when nothing stopped it.
        EXPECT_STREQ(IDBlock(5, 5, 8.0, 8.0, 16, 16, 1.0, &outX, &outZ, &biome), c.name) << c.what;
    }
}

} // namespace
