/*
 * Checks that IDBlock names the block and biome of the column that DrawMap painted at a pixel.
 * Each test writes chunks to region files, draws them, then passes IDBlock the pixel and the
 * view's centre, size and zoom. The draw has to come first, because IDBlock answers from the
 * cached chunk records that it leaves, and the tests inspect or alter those same records through
 * FindChunk. The small functions at the top compute a column's block, height and biome from its
 * coordinates, so an expected value can be worked out again from whatever position IDBlock
 * reports.
 */
#include "render_test.h"

namespace
{

using IDBlockTest = RenderTest;

// Opaque blocks with distinct colours, so that neighbouring columns look different.
const uint8_t kTops[] = {1, 2, 3, 4, 5, 7, 12, 13, 14, 15, 16, 21, 22, 41, 42, 45, 49, 56, 57};

// The index moves by 7 per step in x and by 3 per step in z, modulo the 19 entries, so a column
// never shares its id with any of its eight neighbours. An answer that is one column off therefore
// names another block.
uint8_t TopAt(int x, int z)
{
    // The cast keeps the remainder signed: with the size_t of sizeof, a negative sum would wrap to
    // a huge number. At (-1, 0) the sum is -7, the remainder -7, and adding 19 gives index 12,
    // block 22.
    const int n = int(sizeof kTops);
    return kTops[((x * 7 + z * 3) % n + n) % n];
}

// Gives 60 to 64, also for negative coordinates: (0, 0) gives 60 and (-1, 0) gives 64. The tops
// thus lie on both sides of the section boundary at y 64.
int TopHeight(int x, int z)
{
    return 60 + ((x + 2 * z) % 5 + 5) % 5;
}

uint8_t BiomeAt(int x, int z)
{
    return uint8_t(((x + z) % 45 + 45) % 45);
} // 40 to 44 unnamed

// For every pixel of views at zooms 1, 1.3, 2.5 and 10, some of them over negative
// coordinates, IDBlock names the column whose colour DrawMap put there.
TEST_F(IDBlockTest, NamesTheColumnDrawnUnderEveryPixel)
{
    // These chunks span blocks -48 to 63 on both axes. The widest view, 64 pixels at zoom 1 around
    // x 3.5, needs about -29 to 35, so every pixel lands on a written chunk and the null check on
    // FindChunk below can be strict.
    for (int cx = -3; cx <= 3; cx++) {
        for (int cz = -3; cz <= 3; cz++) {
            fixture::ChunkContent &c = world.chunk(cx, cz);
            for (int z = 0; z < 16; z++) {
                for (int x = 0; x < 16; x++) {
                    const int wx = cx * 16 + x, wz = cz * 16 + z;
                    c.column(x, z, 0, TopHeight(wx, wz) - 1, 1);
                    c.set(x, TopHeight(wx, wz), z, TopAt(wx, wz));
                    c.biome(x, z, BiomeAt(wx, wz));
                }
            }
        }
    }
    ASSERT_TRUE(WriteWorld());

    const struct {
        double x, z, zoom;
    } views[] = {
        {3.5, -2.25, 1.0},
        {-7.7, 5.1, 1.3},
        {-10.3, -20.0, 2.5},
        {-0.5, -15.05, 10.0},
    };
    const int width = 64, height = 48;
    for (const auto &v : views) {
        SCOPED_TRACE(v.zoom);
        CloseAll();
        std::vector<uint8_t> bits(width * height * 4);
        DrawMap(dir.c_str(), v.x, v.z, 255, width, height, v.zoom, bits.data(), 0, nullptr);
        for (int py = 0; py < height; py++) {
            for (int px = 0; px < width; px++) {
                int wx = 0, wz = 0;
                const char *biome = nullptr;
                const char *name =
                    IDBlock(px, py, v.x, v.z, width, height, v.zoom, &wx, &wz, &biome);
                // The expected name comes from the position IDBlock itself returned, so this shows
                // only that name and position agree. The pixel comparison below ties that position
                // to the picture.
                ASSERT_STREQ(name, DefaultBlockTable[TopAt(wx, wz)].name) << px << "," << py;
                const uint8_t b = BiomeAt(wx, wz);
                ASSERT_STREQ(biome, b < BIOME_COUNT ? BiomeNames[b] : "Unknown Biome");
                // The shift rounds down and the mask stays within 0 to 15 for negative blocks too:
                // block -17 is column 15 of chunk -2.
                const ChunkData *chunk = FindChunk(wx >> 4, wz >> 4);
                ASSERT_NE(chunk, nullptr);
                ASSERT_EQ(PixelAt(bits.data(), width, px, py),
                          ImagePixel(chunk->image, wx & 15, wz & 15))
                    << px << "," << py;
            }
        }
    }
}

// One chunk of stone up to y 63 has a few columns of row z 0 altered, each to bring out a
// different fallback text. The table then checks the text together with whether the position and
// biome outputs were touched.
TEST_F(IDBlockTest, FallbackTextsAndWhichOutputsAreWritten)
{
    fixture::ChunkContent &c = world.chunk(0, 0);
    c.layer(0, 63, 1);
    c.biome(1, 0, 40);
    c.column(2, 0, 0, 63, 0);
    c.set(3, 64, 0, 36);
    ASSERT_TRUE(WriteWorld());

    // Row 36 drawn opaque, so that a scan can stop on the block with the empty name.
    std::vector<unsigned int> words(37, 0x808080FF);
    // Row 0 stays zero so that column 2, filled with id 0, offers nothing for the scan to stop on.
    words[0] = 0;
    words[1] = 0x787878FF;
    SetMapPalette(words.data(), int(words.size()));
    std::vector<uint8_t> bits(16 * 16 * 4);
    DrawMap(dir.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
    // A height the renderer never leaves on an id without a row name.
    ChunkData *chunk = FindChunk(0, 0);
    // A section may be the common EmptySection, and writing through that pointer would change the
    // blocks of whatever else points to it.
    ASSERT_NE(chunk->blockSections[3], EmptySection);
    // The index is layer * 256 + z * 16 + x within the section that starts at y 48, here layer 15,
    // z 0, x 4. The edit follows the draw, so the column's recorded height still points at y 63
    // while the id there has changed.
    chunk->blockSections[3][(63 - 48) * 256 + 4] = 253;

    // The views need not match the one drawn: the 800 x 600 cases are answered from the geometry
    // passed in and the cached chunk. An empty name is ambiguous, as both a block and a refused
    // pixel give it, and only the outputs tell the two apart.
    const struct {
        const char *what;
        int px, py;
        double x, z;
        int width, height;
        const char *name;
        bool written;
        int outX, outZ;
        const char *biome;
    } cases[] = {
        {"stone column", 0, 0, 8, 8, 16, 16, "Stone", true, 0, 0, "Plains"},
        {"unnamed biome", 1, 0, 8, 8, 16, 16, "Stone", true, 1, 0, "Unknown Biome"},
        {"column with nothing in it", 2, 0, 8, 8, 16, 16, "Empty", true, 2, 0, "Plains"},
        {"block with the empty name", 3, 0, 8, 8, 16, 16, "", true, 3, 0, "Plains"},
        {"block id without a row name", 4, 0, 8, 8, 16, 16, "Unknown Block", true, 4, 0, "Plains"},
        {"chunk drawn as missing", 20, 3, 8, 8, 16, 16, "Unknown", true, 20, 3, "Unknown Biome"},
        {"pixel above the buffer", 3, -1, 8, 8, 16, 16, "", false, 0, 0, nullptr},
        {"pixel left of the buffer", -1, 3, 8, 8, 16, 16, "", false, 0, 0, nullptr},
        {"centre pixel of an 800 x 600 view", 400, 300, 0, 0, 800, 600, "Stone", true, 0, 0,
         "Plains"},
        {"pixel west and north of the centre", 399, 299, 0, 0, 800, 600, "Unknown", true, -1, -1,
         "Unknown Biome"},
    };
    for (const auto &t : cases) {
        // Start values that no case expects, so that an output left alone can be told from one
        // written as 0.
        int outX = 12345, outZ = 12345;
        const char *biome = "untouched";
        const char *name =
            IDBlock(t.px, t.py, t.x, t.z, t.width, t.height, 1.0, &outX, &outZ, &biome);
        EXPECT_STREQ(name, t.name) << t.what;
        if (t.written) {
            EXPECT_EQ(outX, t.outX) << t.what;
            EXPECT_EQ(outZ, t.outZ) << t.what;
            EXPECT_STREQ(biome, t.biome) << t.what;
        } else {
            EXPECT_EQ(outX, 12345) << t.what;
            EXPECT_EQ(outZ, 12345) << t.what;
            EXPECT_STREQ(biome, "untouched") << t.what;
        }
    }
}

// A chunk of 1.13 on has its biome named as the game of its time names it; a numeric-era
// chunk of the same biome id keeps the older name.
TEST_F(IDBlockTest, NamesTheBiomesOfNamedBlockChunksByTheirLaterNames)
{
    fixture::ChunkContent numeric;
    numeric.layer(0, 70, 1);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++)
            numeric.biome(x, z, 29);
    // Built by hand as NBT: list type 10 holds compounds, whose fields follow without a header of
    // their own, and type 8 holds strings, each preceded by its length in two bytes. A palette of
    // one entry needs no data array.
    const fixture::Bytes named = fixture::Nbt()
                                     .Compound("")
                                     .Int("DataVersion", 3955)
                                     .String("Status", "minecraft:full")
                                     .Int("xPos", 1)
                                     .Int("zPos", 0)
                                     .Int("yPos", -4)
                                     .List("sections", 10, 1)
                                     .Byte("Y", 4)
                                     .Compound("block_states")
                                     .List("palette", 10, 1)
                                     .String("Name", "minecraft:stone")
                                     .End()
                                     .End()
                                     .Compound("biomes")
                                     .List("palette", 8, 1)
                                     .be16(21)
                                     .raw("minecraft:dark_forest")
                                     .End()
                                     .End()
                                     .End()
                                     .bytes();
    ASSERT_TRUE(fixture::WriteFile(
        dir + "/region/r.0.0.mca",
        fixture::Region().put(0, 0, fixture::ChunkNbt(0, 0, numeric)).put(1, 0, named).build()));
    std::vector<uint8_t> bits(32 * 16 * 4);
    DrawMap(dir.c_str(), 16.0, 8.0, 255, 32, 16, 1.0, bits.data(), 0, nullptr);
    // The view shows blocks 0 to 31, so pixel 4 lies in the numeric chunk and pixel 20 in the
    // named one. Both have stone on top, which leaves the biome as the only difference.
    const struct {
        int px;
        const char *biome;
    } kCases[] = {{4, "Roofed Forest"}, {20, "Dark Forest"}};
    for (const auto &c : kCases) {
        const char *biome = nullptr;
        EXPECT_STREQ(IDBlock(c.px, 8, 16.0, 8.0, 32, 16, 1.0, nullptr, nullptr, &biome),
                     DefaultBlockTable[1].name);
        EXPECT_STREQ(biome, c.biome);
    }
}

// A chunk of 1.18 on is drawn and named from its own bottom to its own top: y 255 is a
// block like any other, and depths below 0 reach the deepest section.
TEST_F(IDBlockTest, TallChunkIsDrawnAndNamedFromItsBottomToItsTop)
{
    fixture::Nbt nbt;
    nbt.Compound("")
        .Int("DataVersion", 3955)
        .String("Status", "minecraft:full")
        .Int("xPos", 0)
        .Int("zPos", 0)
        .Int("yPos", -4)
        .List("sections", 10, 3);
    // The sections cover y -48 to -33, 240 to 255 and 288 to 303, with gaps between them that a
    // scan has to cross. Their number must match the count given to the list above.
    const struct {
        int y;
        const char *block;
    } kSections[] = {
        {-3, "minecraft:stone"}, {15, "minecraft:grass_block"}, {18, "minecraft:oak_planks"}};
    // Two biomes take one bit for each of the section's 64 cells of 4 x 4 x 4 blocks, so one long
    // holds them all. Its top 16 bits are cells 48 to 63, the layer from y 252 to 255.
    for (const auto &section : kSections) {
        nbt.Byte("Y", int8_t(section.y))
            .Compound("block_states")
            .List("palette", 10, 1)
            .String("Name", section.block)
            .End()
            .End();
        // Grass's section is desert in its top four layers, plains below.
        if (section.y == 15)
            nbt.Compound("biomes")
                .List("palette", 8, 2)
                .be16(16)
                .raw("minecraft:plains")
                .be16(16)
                .raw("minecraft:desert")
                .tag(12, "data")
                .be32(1)
                .be64(int64_t(0xffff000000000000ull))
                .End();
        nbt.End();
    }
    nbt.End();
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca",
                                   fixture::Region().put(0, 0, nbt.bytes()).build()));
    // A depth above the world starts at its top, and one inside a gap falls to the next block
    // below: 287 crosses the gap to grass at 255. Depth -40 lies inside the stone and stops at
    // once, while -64 is below the lowest section and finds nothing.
    const struct {
        int depth;
        const char *name;
        int height;
        const char *biome; // null: not asked
    } kCases[] = {
        {1000, "Oak Planks", 303, "Plains"},    {319, "Oak Planks", 303, "Plains"},
        {287, "Grass Block", 255, "Desert"},    {251, "Grass Block", 251, "Plains"},
        {100, "Stone", -33, "Plains"},          {-23, "Stone", -33, "Plains"},
        {-40, "Stone", -40, "Plains"},          {-64, "Empty", HEIGHT_NONE, nullptr},
        {-1000, "Empty", HEIGHT_NONE, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.depth);
        // A new zeroed buffer for each depth keeps pixels of the previous draw from counting as
        // drawn.
        std::vector<uint8_t> bits(16 * 16 * 4);
        DrawMap(dir.c_str(), 8.0, 8.0, c.depth, 16, 16, 1.0, bits.data(), RF_DEPTH_SHADING,
                nullptr);
        const char *biome = nullptr;
        // IDBlock takes no depth, so its answer depends on the draw just made.
        EXPECT_STREQ(IDBlock(5, 5, 8.0, 8.0, 16, 16, 1.0, nullptr, nullptr, &biome), c.name);
        if (c.biome) {
            EXPECT_STREQ(biome, c.biome);
        }
        EXPECT_EQ(FindChunk(0, 0)->heightMap[5 * 16 + 5], c.height);
        const bool drawn = bits[(5 * 16 + 5) * 4] | bits[(5 * 16 + 5) * 4 + 1];
        EXPECT_EQ(drawn, c.height != HEIGHT_NONE) << "depth shading darkens, never blackens";
    }
}

} // namespace
