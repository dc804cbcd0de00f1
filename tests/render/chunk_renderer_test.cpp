#include "library_state.h"
#include "render_test.h"

#include "render/chunk_renderer.h"

namespace
{

using fixture::ChunkContent;
using fixture::World;

constexpr uint8_t AIR = 0, STONE = 1, GRASS = 2, DIRT = 3, WATER = 8, STILL_WATER = 9, SAND = 12,
                  WOOD = 17, LEAVES = 18, DANDELION = 37, IRON_BLOCK = 42, IRON_DOOR = 71;

// One column of chunk (0, 0) drawn under given options. build writes chunk (0, 0) and,
// where the case needs a western neighbour, chunk (-1, 0).
struct ColumnCase {
    const char *what;
    void (*build)(World &w);
    int depth;
    int flags;
    int x, z; // the probed column of chunk (0, 0)
    Rgb pixel;
    int height; // heightMap entry; HEIGHT_NONE when nothing stopped the scan
};

// A flat chunk of stone up to top, every column alike.
ChunkContent &Flat(World &w, int top)
{
    ChunkContent &c = w.chunk(0, 0);
    c.layer(0, top, STONE);
    return c;
}

// Water over sand in column 1, with column 0 ending at 59 to its west.
void WaterOverSandBeside59(World &w)
{
    ChunkContent &c = w.chunk(0, 0);
    c.column(0, 0, 0, 59, STONE);
    c.column(1, 0, 0, 58, STONE);
    c.set(1, 59, 0, SAND);
    c.column(1, 0, 60, 62, STILL_WATER);
}

void WaterOverSandAtRowStart(World &w)
{
    ChunkContent &c = w.chunk(0, 0);
    c.column(0, 0, 0, 58, STONE);
    c.set(0, 59, 0, SAND);
    c.column(0, 0, 60, 62, STILL_WATER);
}

ChunkContent &GrassAt64(World &w)
{
    ChunkContent &c = Flat(w, 63);
    c.layer(64, 64, GRASS);
    return c;
}

void Grass(World &w)
{
    GrassAt64(w);
}
void GrassLit13(World &w)
{
    GrassAt64(w).light(1, 65, 0, 13);
}
void GrassUnderDandelion(World &w)
{
    GrassAt64(w).set(1, 65, 0, DANDELION);
}
void Stone63(World &w)
{
    Flat(w, 63);
}
void Stone63Lit7(World &w)
{
    Flat(w, 63).light(1, 64, 0, 7);
}
void Stone63Lit8(World &w)
{
    Flat(w, 63).light(1, 64, 0, 8);
}
void Stone63Lit9(World &w)
{
    Flat(w, 63).light(1, 64, 0, 9);
}
void Leaves63(World &w)
{
    Flat(w, 63).layer(63, 63, LEAVES);
}
// An iron door has alpha 0, so the scan passes it, and occupies its cell.
void Stone63UnderAirAndIronDoor(World &w)
{
    Flat(w, 63).layer(65, 65, IRON_DOOR);
}
void Stone63UnderStillWater(World &w)
{
    Flat(w, 63).layer(64, 64, STILL_WATER);
}
void Stone63UnderAirAndStillWater(World &w)
{
    Flat(w, 63).layer(65, 65, STILL_WATER);
}
void Stone249(World &w)
{
    Flat(w, 249);
}
void Stone250(World &w)
{
    Flat(w, 250);
}
void Stone255(World &w)
{
    Flat(w, 255);
}
void StoneAt0(World &w)
{
    Flat(w, 0);
}
void CaveDownToTheBottom(World &w)
{
    Flat(w, 10).layer(1, 9, AIR);
}
void CaveFrom60To41(World &w)
{
    Flat(w, 70).layer(41, 60, AIR);
}
void CaveFrom190To20(World &w)
{
    Flat(w, 200).layer(20, 190, AIR);
}
void IronOverDeepCave(World &w)
{
    Flat(w, 1).layer(254, 254, IRON_BLOCK);
}
void AirColumn(World &w)
{
    Flat(w, 63).column(0, 0, 0, 63, AIR);
}
void RockWithFlowingWater(World &w)
{
    Flat(w, 100).set(1, 90, 0, WATER);
}
void RockWithDandelion(World &w)
{
    Flat(w, 100).set(1, 90, 0, DANDELION);
}
void RockWithStillWater(World &w)
{
    Flat(w, 100).set(1, 90, 0, STILL_WATER);
}
void RockWithAirPocket(World &w)
{
    Flat(w, 100).set(1, 90, 0, AIR);
}

void Tree(World &w)
{
    ChunkContent &c = Flat(w, 49);
    c.layer(60, 69, DIRT);
    c.layer(70, 70, GRASS);
    c.layer(71, 77, WOOD);
    c.layer(78, 80, LEAVES);
}

// A tree whose crown stands clear of its trunk.
void TreeWithGap(World &w)
{
    ChunkContent &c = Flat(w, 49);
    c.layer(60, 69, DIRT);
    c.layer(70, 70, GRASS);
    c.layer(71, 77, WOOD);
    c.layer(80, 80, LEAVES);
}

// Column 1 a block higher than column 0.
void StepUp(World &w)
{
    ChunkContent &c = w.chunk(0, 0);
    c.column(0, 0, 0, 63, STONE);
    c.column(1, 0, 0, 64, STONE);
}

// Column 0 at 70, column 1 empty, column 2 at 63.
void EmptyColumnBetween(World &w)
{
    ChunkContent &c = w.chunk(0, 0);
    c.column(0, 0, 0, 70, STONE);
    c.column(2, 0, 0, 63, STONE);
}

// Grass at 63 in column 1 under the given light, beside stone ending at westTop.
void LitGrassBeside(World &w, int westTop, int light)
{
    ChunkContent &c = w.chunk(0, 0);
    c.column(0, 0, 0, westTop, STONE);
    c.column(1, 0, 0, 63, GRASS);
    c.light(1, 64, 0, light);
}
void LitGrassRising(World &w)
{
    LitGrassBeside(w, 60, 15);
}
void LitGrassFalling(World &w)
{
    LitGrassBeside(w, 70, 3);
}

// Chunk (-1, 0) holds a block, but its column 15 is empty.
void NeighbourWithEmptyEdge(World &w)
{
    Flat(w, 63);
    w.chunk(-1, 0).set(0, 0, 0, STONE);
}

// Columns whose pixels were worked out by hand: stone below the listed blocks.
// clang-format off
const ColumnCase kHandWorkedColumns[] = {
    // what, build, depth, flags, x, z, pixel, height
    {"three water blocks over sand, previous height 59",
     WaterOverSandBeside59, 255, 0, 1, 0, {47, 93, 233}, 59},
    {"the same with depth shading",
     WaterOverSandBeside59, 255, RF_DEPTH_SHADING, 1, 0, {16, 33, 83}, 59},
    {"the same at the start of a row without a neighbour",
     WaterOverSandAtRowStart, 255, 0, 0, 0, {22, 63, 203}, 59},
    {"lit grass in the dark clamps to level 1",
     Grass, 255, RF_LIGHTING, 1, 0, {0, 39, 0}, 64},
    {"lit grass under light 13",
     GrassLit13, 255, RF_LIGHTING, 1, 0, {100, 159, 57}, 64},
    {"dark stone under air is a spawn place",
     Stone63, 255, RF_MOB_SPAWN, 1, 0, {255, 0, 255}, 63},
    {"stone under light 7 is a spawn place",
     Stone63Lit7, 255, RF_MOB_SPAWN, 1, 0, {255, 0, 255}, 63},
    {"stone under light 8 is no spawn place",
     Stone63Lit8, 255, RF_MOB_SPAWN, 1, 0, {96, 96, 96}, 63},
    {"stone under light 9 is no spawn place",
     Stone63Lit9, 255, RF_MOB_SPAWN, 1, 0, {96, 96, 96}, 63},
    {"grass at depth 100 with depth shading",
     Grass, 100, RF_DEPTH_SHADING, 1, 0, {66, 109, 34}, 64},
    {"cave mode over a cave from 60 to 41",
     CaveFrom60To41, 255, RF_CAVE, 1, 0, {27, 27, 27}, 70},
    {"cave mode looks through a tree to the cave below its ground",
     Tree, 255, RF_CAVE, 1, 0, {9, 43, 4}, 80},
};
// clang-format on

// Rules the columns above do not reach, each one a way the scan could go wrong.
// clang-format off
const ColumnCase kEdgeCases[] = {
    // what, build, depth, flags, x, z, pixel, height
    {"a block higher than the column to its west is two levels lighter",
     StepUp, 255, 0, 1, 0, {112, 112, 112}, 64},
    {"a column of air is black with no height",
     AirColumn, 255, 0, 0, 0, {0, 0, 0}, HEIGHT_NONE},
    {"the column after an empty one starts a new height chain",
     EmptyColumnBetween, 255, 0, 2, 0, {96, 96, 96}, 63},
    {"a block with alpha 0 is passed through",
     GrassUnderDandelion, 255, 0, 1, 0, {90, 149, 47}, 64},
    {"at depth 255 hide-obscured draws the top block, the sky being air",
     Stone255, 255, RF_HIDE_OBSCURED, 1, 0, {96, 96, 96}, 255},
    {"hide-obscured in rock: flowing water does not expose",
     RockWithFlowingWater, 100, RF_HIDE_OBSCURED, 1, 0, {0, 0, 0}, HEIGHT_NONE},
    {"hide-obscured in rock: an alpha-0 block does not expose",
     RockWithDandelion, 100, RF_HIDE_OBSCURED, 1, 0, {0, 0, 0}, HEIGHT_NONE},
    {"hide-obscured in rock: still water exposes and is drawn over the floor",
     RockWithStillWater, 100, RF_HIDE_OBSCURED, 1, 0, {37, 65, 151}, 89},
    {"hide-obscured in rock: an air pocket shows its floor",
     RockWithAirPocket, 100, RF_HIDE_OBSCURED, 1, 0, {96, 96, 96}, 89},
    {"lit: light 15 plus a rise clamps at level 15",
     LitGrassRising, 255, RF_LIGHTING, 1, 0, {119, 179, 76}, 63},
    {"lit: light 3 below a higher column clamps at level 1",
     LitGrassFalling, 255, RF_LIGHTING, 1, 0, {0, 39, 0}, 63},
    {"a western neighbour that stored 255 counts as height 255",
     NeighbourWithEmptyEdge, 255, 0, 0, 0, {56, 56, 56}, 63},
    {"spawn place at y 249",
     Stone249, 255, RF_MOB_SPAWN, 1, 0, {255, 0, 255}, 249},
    {"no spawn place at y 250",
     Stone250, 255, RF_MOB_SPAWN, 1, 0, {96, 96, 96}, 250},
    {"still water two above allows a spawn",
     Stone63UnderAirAndStillWater, 255, RF_MOB_SPAWN, 0, 0, {255, 0, 255}, 63},
    {"water directly above forbids a spawn",
     Stone63UnderStillWater, 255, RF_MOB_SPAWN, 0, 0, {37, 65, 151}, 63},
    {"a block that occupies its cell two above forbids a spawn",
     Stone63UnderAirAndIronDoor, 255, RF_MOB_SPAWN, 1, 0, {96, 96, 96}, 63},
    {"a block that is not a full cube is no spawn place",
     Leaves63, 255, RF_MOB_SPAWN, 1, 0, {32, 146, 14}, 63},
    {"cave mode brightens a column more than 128 above its cave",
     CaveFrom190To20, 255, RF_CAVE, 1, 0, {132, 132, 132}, 200},
    {"cave mode brightens no channel past 255",
     IronOverDeepCave, 255, RF_CAVE, 1, 0, {255, 255, 255}, 254},
    {"cave mode descends through the air inside a tree",
     TreeWithGap, 255, RF_CAVE, 1, 0, {9, 43, 4}, 80},
    {"depth shading of a column stopped at y 0, depth 64: factors 31 / 95",
     StoneAt0, 64, RF_DEPTH_SHADING, 1, 0, {31, 31, 31}, 0},
    {"cave mode leaves a column stopped at y 0 alone",
     StoneAt0, 255, RF_CAVE, 1, 0, {96, 96, 96}, 0},
    {"cave mode never takes y 0 for a cave floor",
     CaveDownToTheBottom, 255, RF_CAVE, 1, 0, {96, 96, 96}, 10},
};
// clang-format on

void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.what;
}

class ColumnTest : public RenderTest, public ::testing::WithParamInterface<ColumnCase>
{
};

// Draws chunks (-1, 0) and (0, 0) side by side at zoom 1, so that column (x, z) of chunk
// (0, 0) lands on pixel (16 + x, z) after its western neighbour has been drawn.
TEST_P(ColumnTest, DrawsTheColumnAndRecordsWhereItsScanStopped)
{
    const ColumnCase &c = GetParam();
    SCOPED_TRACE(c.what);
    c.build(world);
    ASSERT_TRUE(WriteWorld());
    std::vector<uint8_t> bits(32 * 16 * 4);
    DrawMap(dir.c_str(), 0.0, 8.0, c.depth, 32, 16, 1.0, bits.data(), c.flags, nullptr);

    EXPECT_EQ(PixelAt(bits.data(), 32, 16 + c.x, c.z),
              (Rgba{c.pixel[0], c.pixel[1], c.pixel[2], 255}));
    const ChunkData *chunk = FindChunk(0, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->heightMap[c.z * 16 + c.x], c.height);
}

std::string CaseName(const ::testing::TestParamInfo<ColumnCase> &info)
{
    return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(HandWorkedColumns, ColumnTest, ::testing::ValuesIn(kHandWorkedColumns),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(EdgeCases, ColumnTest, ::testing::ValuesIn(kEdgeCases), CaseName);

using RendererTest = RenderTest;

// Rows of chunk (0, 0) hold still water from y 100 down over sand, deeper row by row; the
// last row has an air pocket under its water. Past eight blocks of water nothing below can
// change a channel, so every deeper row looks the same, while the scan still has to stop
// on the sand.
TEST_F(RendererTest, DeepWaterStopsOnItsFloorAndLooksTheSameBelowEightBlocks)
{
    ChunkContent &c = world.chunk(0, 0);
    auto depthOfRow = [](int z) { return z * 4 + 1; }; // 1, 5, 9, ... 57 blocks of water
    for (int z = 0; z < 15; z++) {
        for (int x = 0; x < 16; x++) {
            c.column(x, z, 100 - depthOfRow(z) + 1, 100, STILL_WATER);
            c.column(x, z, 0, 100 - depthOfRow(z), SAND);
        }
    }
    for (int x = 0; x < 16; x++) {
        c.column(x, 15, 81, 100, STILL_WATER);
        c.column(x, 15, 0, 77, SAND);
    }
    ASSERT_TRUE(WriteWorld());
    for (uint32_t flags : {0u, uint32_t(RF_HIDE_OBSCURED)}) {
        SCOPED_TRACE(flags);
        CloseAll();
        std::vector<uint8_t> bits(16 * 16 * 4);
        DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), int(flags), nullptr);
        const ChunkData *chunk = FindChunk(0, 0);
        ASSERT_NE(chunk, nullptr);
        for (int z = 0; z < 15; z++) {
            EXPECT_EQ(chunk->heightMap[z * 16 + 5], 100 - depthOfRow(z)) << z;
            if (depthOfRow(z) > 8) {
                EXPECT_EQ(PixelAt(bits.data(), 16, 5, z), PixelAt(bits.data(), 16, 5, 2)) << z;
            }
        }
        EXPECT_NE(PixelAt(bits.data(), 16, 5, 1), PixelAt(bits.data(), 16, 5, 2))
            << "five blocks of water still let the sand show";
        EXPECT_EQ(chunk->heightMap[15 * 16 + 5], 77) << "air under the water is passed";
    }
}

// Stone of a given colour up to y 10 under full light, in two chunks of which the seed
// test selects only (1, -3).
TEST_F(RendererTest, SeedTintRaisesGreenOverTheWholeChunkUpToDepth16AndTheBorderBelow)
{
    for (int cx : {0, 1}) {
        ChunkContent &c = world.chunk(cx, -3);
        c.layer(0, 10, STONE);
        for (int z = 0; z < 16; z++)
            for (int x = 0; x < 16; x++)
                c.light(x, 11, z, 15);
    }
    ASSERT_TRUE(WriteWorld());
    ASSERT_TRUE(SeedChunkTest(1, -3));
    ASSERT_FALSE(SeedChunkTest(0, -3));

    struct {
        unsigned int stone; // full light gives green one unit below the word's
        int depth;
        int plainGreen;
        int borderGreen;
        int innerGreen;
    } const cases[] = {
        {0x00EC00FF, 16, 235, 255, 255},
        {0x00EC00FF, 17, 235, 255, 235},
        {0x00EB00FF, 16, 234, 254, 254},
    };
    for (const auto &c : cases) {
        const unsigned int words[2] = {0, c.stone};
        SetMapPalette(words, 2);
        std::vector<uint8_t> bits(32 * 16 * 4);
        // Chunks (0, -3) and (1, -3) side by side.
        DrawMap(dir.c_str(), 16.0, -40.0, c.depth, 32, 16, 1.0, bits.data(),
                RF_SEED_CHUNKS | RF_LIGHTING, nullptr);
        SCOPED_TRACE(c.depth);
        for (int z = 0; z < 16; z++) {
            for (int x = 0; x < 16; x++) {
                const bool border = x == 0 || x == 15 || z == 0 || z == 15;
                ASSERT_EQ(PixelAt(bits.data(), 32, x, z)[1], c.plainGreen) << x << "," << z;
                ASSERT_EQ(PixelAt(bits.data(), 32, 16 + x, z)[1],
                          border ? c.borderGreen : c.innerGreen)
                    << x << "," << z;
            }
        }
    }
}

struct SeedCase {
    int64_t seed;
    std::vector<std::pair<int, int>> selected; // among chunks -3 to 3 on both axes
};

TEST_F(RendererTest, SeedChunkTestSelectsTheKnownChunksNearTheOrigin)
{
    const SeedCase cases[] = {
        {0, {{1, -3}, {2, -3}, {-2, 0}, {2, 2}}},
        {1, {{-3, -3}, {2, -1}, {-3, 0}, {-2, 2}, {0, 3}}},
    };
    for (const SeedCase &c : cases) {
        Library.worldSeed = c.seed;
        std::vector<std::pair<int, int>> found;
        for (int x = -3; x <= 3; x++)
            for (int z = -3; z <= 3; z++)
                if (SeedChunkTest(x, z))
                    found.push_back({x, z});
        std::vector<std::pair<int, int>> expected = c.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "seed " << c.seed;
    }
}

// Mob marks and the seed tint belong to the overworld: both dimension bits turn them
// off, and each combination of the bits reads its own folder.
TEST_F(RendererTest, DimensionBitsPickTheFolderAndTurnOffSpawnMarksAndSeedTint)
{
    const struct {
        const char *dimension;
        int flags;
        uint8_t top;
        const char *name;
    } dims[] = {
        {"", 0, STONE, "Stone"},
        {"DIM-1", RF_NETHER, 87, "Netherrack"},
        {"DIM1", RF_END, 121, "End Stone"},
        {"DIM-1/DIM1", RF_NETHER | RF_END, 49, "Obsidian"},
    };
    for (const auto &d : dims)
        world.chunk(1, -3, d.dimension).layer(0, 63, d.top);
    ASSERT_TRUE(WriteWorld());

    for (const auto &d : dims) {
        SCOPED_TRACE(d.name);
        CloseAll();
        std::vector<uint8_t> bits(16 * 16 * 4);
        DrawMap(dir.c_str(), 24.0, -40.0, 255, 16, 16, 1.0, bits.data(),
                d.flags | RF_MOB_SPAWN | RF_SEED_CHUNKS, nullptr);
        int outX = 0, outZ = 0;
        const char *biome = nullptr;
        EXPECT_STREQ(IDBlock(5, 5, 24.0, -40.0, 16, 16, 1.0, &outX, &outZ, &biome), d.name);
        const uint32_t plain = LightPalette[d.top][DEFAULT_LIGHT_LEVEL];
        const Rgb inner = ToRgb(PixelAt(bits.data(), 16, 5, 5));
        if (d.flags == 0) {
            EXPECT_EQ(inner, (Rgb{255, 0, 255}));
        } else {
            EXPECT_EQ(inner, (Rgb{int(plain >> 16), int(plain >> 8 & 255), int(plain & 255)}));
            EXPECT_EQ(PixelAt(bits.data(), 16, 0, 0)[1], int(plain >> 8 & 255)); // no tint
        }
    }
}

} // namespace
