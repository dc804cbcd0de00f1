#include "caller_load.h"
#include "reference_renderer.h"
#include "render_test.h"

#include "gelvane_ext.h"
#include "render/chunk_renderer.h"
#include "sample_world.h"
#include "world/pool_slabs.h"
#include "world/region.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace
{

constexpr uint8_t STILL_WATER = 9, ICE = 79;

// The five option bits whose 32 combinations are drawn; the dimension bits come with the
// folder a chunk is read from.
constexpr uint32_t kOptionBits[] = {RF_CAVE, RF_HIDE_OBSCURED, RF_DEPTH_SHADING, RF_LIGHTING,
                                    RF_MOB_SPAWN};
// Chunks of numeric ids take depths outside 0 to 255 as its nearest end.
constexpr int kDepths[] = {319, 255, 100, 64, 20, 0, -64};

uint32_t OptionsWord(int combination)
{
    uint32_t flags = 0;
    for (int bit = 0; bit < 5; bit++)
        if (combination >> bit & 1)
            flags |= kOptionBits[bit];
    return flags;
}

// One row of the sample world's chunks, west to east, all loaded.
struct ChunkRow {
    std::vector<ChunkData *> chunks;
};

// The kinds of column a draw of the overworld's chunks at depth 255 meets first, so that
// the test can tell that its world holds what the renderer treats apart.
struct ColumnKinds {
    int deepWater = 0;    // eight blocks of still water or more from the top
    int shallowWater = 0; // one to seven blocks of still water over a floor
    int iceOnWater = 0;   // ice with still water under it
};

uint8_t TopBlock(const ChunkData *chunk, int column, int *y)
{
    for (*y = 255; *y >= 0; (*y)--) {
        const uint8_t id = ChunkBlock(chunk, *y * 256 + column);
        if (id != 0)
            return id;
    }
    return 0;
}

void CountKinds(const ChunkData *chunk, ColumnKinds &kinds)
{
    for (int column = 0; column < CHUNK_COLUMN_COUNT; column++) {
        int y;
        const uint8_t top = TopBlock(chunk, column, &y);
        if (top == ICE && y > 0 && ChunkBlock(chunk, (y - 1) * 256 + column) == STILL_WATER)
            kinds.iceOnWater++;
        if (top != STILL_WATER)
            continue;
        int depth = 0;
        while (y - depth >= 0 && ChunkBlock(chunk, (y - depth) * 256 + column) == STILL_WATER)
            depth++;
        if (depth >= 8)
            kinds.deepWater++;
        else
            kinds.shallowWater++;
    }
}

// A repeatable run of numbers below n, from a seed.
struct Draws {
    uint32_t hash;
    uint32_t operator()(uint32_t n)
    {
        hash = hash * 1103515245u + 12345u;
        return (hash >> 8) % n;
    }
};

class RendererEquivalenceTest : public RenderTest
{
  protected:
    void TearDown() override
    {
        for (ChunkRow &row : rows)
            for (ChunkData *chunk : row.chunks)
                FreeChunk(chunk);
        RenderTest::TearDown();
    }

    // Loads the chunks of square first..last on both axes from folder, one row per z.
    ::testing::AssertionResult LoadSquare(const std::string &folder, int first, int last)
    {
        for (int z = first; z <= last; z++) {
            ChunkRow row;
            for (int x = first; x <= last; x++) {
                ChunkData *chunk = LoadOnCaller(folder.c_str(), x, z);
                if (!chunk)
                    return ::testing::AssertionFailure() << "chunk " << x << ", " << z;
                row.chunks.push_back(chunk);
            }
            rows.push_back(row);
        }
        return ::testing::AssertionSuccess();
    }

    // Draws every loaded chunk both ways under every option combination and depth, each
    // against its western neighbour as the reference drew it, and counts the chunks that
    // came out different; the first few are reported.
    void CompareAll(uint32_t dimension)
    {
        int differing = 0;
        for (int depth : kDepths) {
            for (int combination = 0; combination < 32; combination++) {
                const uint32_t flags = OptionsWord(combination) | dimension;
                for (const ChunkRow &row : rows) {
                    int16_t west[CHUNK_COLUMN_COUNT];
                    for (size_t i = 0; i < row.chunks.size(); i++) {
                        const bool selected = (i + size_t(combination)) % 3 == 0;
                        const int16_t *neighbour = i > 0 ? west : nullptr;
                        if (!SameBothWays(row.chunks[i], neighbour, depth, flags, selected) &&
                            ++differing <= 5)
                            ADD_FAILURE() << "depth " << depth << ", flags " << flags << ", chunk "
                                          << i << " of its row";
                        memcpy(west, row.chunks[i]->heightMap, sizeof west);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Whether RenderChunk, and RenderWestColumn after a RenderChunk without neighbour,
    // give the reference's image and height map; leaves the reference's in chunk.
    static bool SameBothWays(ChunkData *chunk, const int16_t *west, int depth, uint32_t flags,
                             bool selected)
    {
        uint8_t image[2][CHUNK_IMAGE_BYTES];
        int16_t heights[2][CHUNK_COLUMN_COUNT];
        for (int patched = 0; patched < 2; patched++) {
            RenderChunk(chunk, patched ? nullptr : west, depth, flags, selected);
            if (patched)
                RenderWestColumn(chunk, west, depth, flags, selected);
            memcpy(image[patched], chunk->image, CHUNK_IMAGE_BYTES);
            memcpy(heights[patched], chunk->heightMap, sizeof heights[patched]);
        }
        ReferenceRenderChunk(chunk, west, std::clamp(depth, 0, 255), flags, selected);
        bool same = true;
        for (int patched = 0; patched < 2; patched++)
            same = same && memcmp(image[patched], chunk->image, CHUNK_IMAGE_BYTES) == 0 &&
                   memcmp(heights[patched], chunk->heightMap, sizeof heights[patched]) == 0;
        return same;
    }

    std::vector<ChunkRow> rows;
};

// A scheme that makes the ground, plants and water translucent in different degrees, so
// that columns blend through runs of many kinds, some longer than any run the renderer
// looks up whole, takes sand out of the picture and gives air an opaque row, which no
// scan may draw.
std::vector<unsigned int> TranslucentScheme()
{
    std::vector<unsigned int> words(BLOCK_TABLE_SIZE);
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++) {
        const BlockInfo &row = DefaultBlockTable[id];
        words[size_t(id)] = row.color << 8 | uint32_t(row.alpha * 255.0 + 0.5);
    }
    auto setAlpha = [&](int id, unsigned alpha) {
        words[size_t(id)] = (words[size_t(id)] & ~0xffu) | alpha;
    };
    setAlpha(0, 255);  // air
    setAlpha(1, 20);   // stone: too faint for a run to end the blending soon
    setAlpha(2, 128);  // grass
    setAlpha(3, 200);  // dirt
    setAlpha(9, 90);   // still water
    setAlpha(12, 0);   // sand
    setAlpha(18, 160); // leaves
    setAlpha(79, 254); // ice
    return words;
}

// The overworld of seed 4 holds land, deep and shallow water and frozen sea within 12 x
// 12 chunks of the origin; its Nether caves under a ceiling.
TEST_F(RendererEquivalenceTest, DrawsEverySampleChunkAsTheReferenceUnderEveryOption)
{
    sample::SampleOptions options;
    options.size = 12;
    options.seed = 4;
    sample::SampleReport report;
    ASSERT_TRUE(sample::WriteSampleWorld(dir, options, &report));
    const sample::ChunkSquare overworld = sample::OverworldSquare(options.size);
    ASSERT_TRUE(LoadSquare(dir, overworld.first, overworld.last));
    ColumnKinds kinds;
    for (const ChunkRow &row : rows)
        for (const ChunkData *chunk : row.chunks)
            CountKinds(chunk, kinds);
    EXPECT_GT(kinds.deepWater, 100);
    EXPECT_GT(kinds.shallowWater, 100);
    EXPECT_GT(kinds.iceOnWater, 100);

    CompareAll(0);
    const std::vector<unsigned int> scheme = TranslucentScheme();
    SetMapPalette(scheme.data(), int(scheme.size()));
    CompareAll(0);
    RestoreBuiltinPalette();

    for (ChunkRow &row : rows)
        for (ChunkData *chunk : row.chunks)
            FreeChunk(chunk);
    rows.clear();
    ASSERT_TRUE(LoadSquare(dir + "/DIM-1", -2, 1));
    CompareAll(RF_NETHER);
}

// A world of mod blocks, stored with Add arrays, where every kind of column of the
// sample world stands on them: the bottom section holds stone alone, the sections above
// mix stone with ids from 256 up (some of a low byte of 0, which must not read as air),
// under still water, ice, glass and trees, with caves and lit cells. Then with rows of
// wide ids made translucent, so that runs of blended blocks reach those sections.
TEST_F(RendererEquivalenceTest, DrawsChunksOfModBlocksAsTheReference)
{
    Draws next{7};
    constexpr int side = 3;
    for (int cz = 0; cz < side; cz++) {
        for (int cx = 0; cx < side; cx++) {
            fixture::ChunkContent &c = world.chunk(cx, cz);
            for (int x = 0; x < 16; x++) {
                for (int z = 0; z < 16; z++) {
                    const int ground = 30 + int(next(40));
                    for (int y = 0; y < ground; y++) {
                        const uint32_t pick = next(8);
                        const int id = y < 16 || pick < 3 ? 1
                                       : pick == 3        ? 256 * int(1 + next(15))
                                                          : 256 + int(next(3840));
                        c.setId(x, y, z, id);
                        c.light(x, y, z, int(next(16)));
                    }
                    if (next(4) == 0)
                        for (int y = 20; y < 24 && y < ground - 2; y++)
                            c.setId(x, y, z, 0); // a cave
                    const uint32_t cover = next(6);
                    if (cover == 0)
                        c.column(x, z, ground, 62, STILL_WATER);
                    else if (cover == 1)
                        c.column(x, z, ground, 62, STILL_WATER), c.set(x, 63, z, ICE);
                    else if (cover == 2)
                        c.set(x, ground, z, 20); // glass
                    else if (cover == 3)
                        c.column(x, z, ground, ground + 3, 17),
                            c.column(x, z, ground + 4, ground + 6, 18);
                    else if (cover == 4)
                        c.setId(x, ground, z, 256 + int(next(3840)));
                }
            }
        }
    }
    ASSERT_TRUE(WriteWorld());
    ASSERT_TRUE(LoadSquare(dir, 0, side - 1));
    int wideSections = 0;
    for (const ChunkRow &row : rows)
        for (const ChunkData *chunk : row.chunks)
            wideSections += std::popcount(chunk->widePlanes);
    EXPECT_GT(wideSections, side * side);

    CompareAll(0);
    std::vector<unsigned int> words(MOD_BLOCK_LIMIT - FIRST_MOD_BLOCK_ID);
    for (size_t i = 0; i < words.size(); i++)
        words[i] = uint32_t(next(0x1000000)) << 8 | (i % 3 == 0 ? 255 : i % 3 == 1 ? 90 : 0);
    GvSetRowColors(FIRST_MOD_BLOCK_ID, words.data(), int(words.size()));
    CompareAll(0);
}

// Chunks of named blocks stored straight from a parsed form, whose wide sections hold few
// distinct high bytes (kept as nibbles) or, mixing mod ids of every high nibble with the
// blocks that came after 1.12, more than a table of them holds (kept whole): both read
// back every id and draw as the reference.
TEST_F(RendererEquivalenceTest, DrawsBothFormsOfHighIdBytesAsTheReference)
{
    Draws next{11};
    constexpr int side = 2;
    // Per section: 0 narrow, 1 later blocks alone, 2 mod ids of three high bytes, 3 every
    // high byte from 0 to 18.
    constexpr int kMix[NUMERIC_SECTION_COUNT] = {0, 3, 1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto pick = [&next](int mix) {
        switch (mix) {
        case 0:
            return next(4) == 0 ? 0 : int(1 + next(255));
        case 1:
            return next(3) == 0 ? 1 : int(4096 + next(BLOCK_ID_LIMIT - 4096));
        case 2:
            return int(256 * (1 + next(3)) + next(256));
        default:
            return int(256 * next(19) + next(256)) % BLOCK_ID_LIMIT;
        }
    };
    auto scratch = std::make_unique<ChunkScratch>();
    std::vector<std::vector<uint16_t>> expected;
    PoolSlab *fill = nullptr;
    for (int cz = 0; cz < side; cz++) {
        ChunkRow row;
        for (int cx = 0; cx < side; cx++) {
            memset(scratch.get(), 0, sizeof(ChunkScratch));
            scratch->namedBlocks = 1;
            scratch->biomeCells = 1;
            scratch->sectionCount = NUMERIC_SECTION_COUNT;
            scratch->blockNameCount = 1;
            std::vector<uint16_t> ids(size_t(NUMERIC_SECTION_COUNT) * SECTION_BLOCKS);
            for (int column = 0; column < CHUNK_COLUMN_COUNT; column++) {
                const int ground = 20 + int(next(70)); // tops in every wide section
                for (int y = 0; y < ground; y++) {
                    const int s = y / 16, i = y % 16 * 256 + column, id = pick(kMix[s]);
                    ids[size_t(y * 256 + column)] = uint16_t(id);
                    scratch->composed[ComposedBlocks(s) + i] = uint8_t(id);
                    scratch->high[s][i] = uint8_t(id >> 8);
                    if (id >= NARROW_ID_LIMIT)
                        scratch->widePlanes |= 1u << s;
                }
            }
            for (int s = 0; s < NUMERIC_SECTION_COUNT; s++) {
                uint8_t *light = scratch->composed + ComposedLight(s);
                for (int i = 0; i < SECTION_LIGHT; i++)
                    light[i] = uint8_t(next(256));
                scratch->blocks[s] =
                    SectionArray{scratch->composed + ComposedBlocks(s), SECTION_BLOCKS};
                scratch->blockLight[s] = SectionArray{light, SECTION_LIGHT};
            }
            ChunkData *chunk = static_cast<ChunkData *>(calloc(1, sizeof(ChunkData)));
            ASSERT_NE(chunk, nullptr);
            row.chunks.push_back(chunk);
            ASSERT_TRUE(StoreChunk(scratch.get(), chunk, &fill));
            expected.push_back(std::move(ids));
        }
        rows.push_back(row);
    }
    LeaveFillSlab(&fill);
    uint32_t wide = 0, whole = 0;
    for (int s = 0; s < NUMERIC_SECTION_COUNT; s++) {
        wide |= uint32_t(kMix[s] != 0) << s;
        whole |= uint32_t(kMix[s] == 3) << s;
    }
    for (size_t c = 0; c < expected.size(); c++) {
        const ChunkData *chunk = rows[c / side].chunks[c % side];
        EXPECT_EQ(chunk->widePlanes, wide);
        EXPECT_EQ(chunk->wholeHighPlanes, whole);
        for (int i = 0; i < NUMERIC_SECTION_COUNT * SECTION_BLOCKS; i++)
            ASSERT_EQ(ChunkBlock(chunk, i), expected[c][size_t(i)])
                << "chunk " << c << ", block " << i;
    }
    CompareAll(0);
}

} // namespace
