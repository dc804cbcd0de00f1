/*
 * Pins the built-in block rows, biome names, light palette and missing-chunk picture to fixed
 * numbers, then replaces colours through SetMapPalette and checks what follows from them. A colour
 * word goes first into BlockTable as a premultiplied colour and an alpha, and from there into the
 * 16 levels that LightPalette holds for that block. DefaultBlockTable stays as it was, while each
 * call moves a 16-bit generation counter. All of these are global, so within a test each
 * SetMapPalette call works on the table the previous one left.
 */
#include "library_state.h"
#include "render_test.h"

#include <cstring>

namespace
{

using PaletteTest = RenderTest;

struct BuiltinRow {
    int id;
    const char *name;
    uint32_t color;
    double alpha;
    int32_t flags;
};

// Rows whose values the renderer treats specially: translucent, invisible with a colour,
// an empty name, opaque black.
const BuiltinRow kBuiltinRows[] = {
    {0, "Air", 0x000000, 0.0, 1},
    {1, "Stone", 0x787878, 1.0, 0},
    {9, "Stationary Water", 0x163288, 0.535, 5},
    {20, "Glass", 0x607b7f, 0.5, 3},
    {36, "", 0x000000, 0.0, 0},
    {79, "Ice", 0x4d6a9c, 0.613, 3},
    {119, "End Portal", 0x000000, 1.0, 1},
    {143, "Wooden Button", 0x9f8150, 0.0, 1},
    {145, "Anvil", 0x393939, 1.0, 1},
};

TEST_F(PaletteTest, BuiltinTableHoldsTheFixedRowsAndNamesTheLaterOnes)
{
    for (const BuiltinRow &row : kBuiltinRows) {
        SCOPED_TRACE(row.id);
        // The cast gives both list elements one pointer type, without which the type of the braced
        // list could not be deduced.
        for (const BlockInfo *table :
             {DefaultBlockTable, static_cast<const BlockInfo *>(BlockTable)}) {
            ASSERT_NE(table[row.id].name, nullptr);
            EXPECT_STREQ(table[row.id].name, row.name);
            EXPECT_EQ(table[row.id].color, row.color);
            EXPECT_EQ(table[row.id].alpha, row.alpha);
            EXPECT_EQ(table[row.id].flags, row.flags);
        }
    }
    // Every id has a block but 253 and 254, which no version of the numeric era used.
    // Colours are premultiplied, so no channel of a drawn row exceeds what its alpha lets
    // through, and no later row is a liquid.
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++) {
        SCOPED_TRACE(id);
        const BlockInfo &row = DefaultBlockTable[id];
        // Both rows must be wholly empty, with a null name, unlike row 36, whose name is an empty
        // string.
        if (id == 253 || id == 254) {
            EXPECT_TRUE(row.name == nullptr && row.color == 0 && row.alpha == 0.0 &&
                        row.flags == 0);
            continue;
        }
        ASSERT_NE(row.name, nullptr);
        // Row 143 keeps a colour with alpha 0; such rows are never drawn.
        const uint32_t most = uint32_t(255.0 * row.alpha);
        // Stationary Water shows the limit: 255 * 0.535 truncates to 136, and its blue, 0x88, is
        // exactly 136.
        for (int shift : {16, 8, 0})
            EXPECT_TRUE(row.alpha == 0.0 || ((row.color >> shift) & 0xff) <= most);
        if (id >= 146) {
            EXPECT_GT(strlen(row.name), 0u);
            // Stationary Water has flags 5, that is 4 + 1; the values allowed here all leave the 4
            // clear.
            EXPECT_TRUE(row.flags == 0 || row.flags == 1 || row.flags == 3);
        }
    }
    // Ids 40 and 128 lie in gaps between named biomes and must still give a printable name, not
    // null.
    const struct {
        int id;
        const char *name;
    } biomes[] = {
        {0, "Ocean"},
        {9, "Sky"},
        {22, "Jungle Hills"},
        {24, "Deep Ocean"},
        {29, "Roofed Forest"},
        {35, "Savanna"},
        {37, "Mesa"},
        {39, "Mesa Plateau"},
        {40, "Unknown Biome"},
        {127, "The Void"},
        {128, "Unknown Biome"},
        {129, "Plains M"},
        {167, "Mesa Plateau M"},
    };
    // Checked first and fatally, because the loop indexes up to 167, the last row.
    ASSERT_EQ(BIOME_COUNT, 168);
    for (const auto &b : biomes)
        EXPECT_STREQ(BiomeNames[b.id], b.name) << b.id;
}

struct LightCase {
    const char *what;
    int id;
    int level;
    Rgb expected;
};

// Grey scales directly: stone's 120 at level 12 gives 120 * 12 / 15 = 96. A coloured block instead
// loses about the same amount from each channel: grass goes from 119, 179, 76 to 90, 149, 47, and
// at level 1 red and blue have reached the floor of 0.
const LightCase kLightCases[] = {
    {"grass at full light is one unit short in red and blue", 2, 15, {119, 179, 76}},
    {"grass at the default level", 2, 12, {90, 149, 47}},
    {"grass at the darkest drawn level keeps its green offset", 2, 1, {0, 39, 0}},
    {"grey stone survives the round trip exactly", 1, 15, {120, 120, 120}},
    {"stone at the default level", 1, 12, {96, 96, 96}},
    {"level 0 exists and is black for grey", 1, 0, {0, 0, 0}},
    {"translucent water at the default level", 9, 12, {11, 39, 125}},
    {"water one level above a rise", 9, 14, {18, 46, 132}},
    // Products that land on a whole number, whose truncation a fused multiply-add moves.
    {"white cake at full light stays white", 92, 15, {255, 255, 255}},
    {"grey dispenser at full light stays grey", 23, 15, {111, 111, 111}},
};

TEST_F(PaletteTest, LightPaletteScalesLumaAndKeepsChroma)
{
    for (const LightCase &c : kLightCases) {
        const uint32_t v = LightPalette[c.id][c.level];
        EXPECT_EQ((Rgb{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}), c.expected) << c.what;
        // The top byte must stay clear because some readers take red as v >> 16 without a mask.
        EXPECT_EQ(v >> 24, 0u) << c.what;
    }
}

TEST_F(PaletteTest, MissingChunkImageIsACheckerboardOfFourBlockSquares)
{
    for (int z = 0; z < 16; z++) {
        for (int x = 0; x < 16; x++) {
            const int c = (x / 4 + z / 4) % 2 == 0 ? 150 : 140;
            ASSERT_EQ(ImagePixel(Library.palette.missingChunkImage, x, z), (Rgba{c, c, c, 128}))
                << x << "," << z;
        }
    }
    // Two squares are checked again with literal values, so that a slip in the parity formula
    // above cannot hide: (4, 0) has the odd sum 1, (4, 4) the even sum 2.
    EXPECT_EQ(ImagePixel(Library.palette.missingChunkImage, 4, 0), (Rgba{140, 140, 140, 128}));
    EXPECT_EQ(ImagePixel(Library.palette.missingChunkImage, 4, 4), (Rgba{150, 150, 150, 128}));
}

// A word holds red in its top byte, then green, blue and alpha. For 0x295DFE88 alpha is 136, so
// red 41 * 136 / 255 = 21.87 is cut to 21 (0x15), green 93 to 49 (0x31) and blue 254 to 135
// (0x87). The full-light entry may lie one unit lower still, here 20 and 48 for red and green.
struct PaletteWordCase {
    const char *what;
    uint32_t word;
    uint32_t color;
    double alpha;
    Rgb fullLight; // the light palette entry at level 15 built from the new colour
};

const PaletteWordCase kPaletteWords[] = {
    {"translucent word is premultiplied by truncation",
     0x295DFE88,
     0x153187,
     136 / 255.0,
     {20, 48, 135}},
    {"alpha byte 255 is exactly opaque", 0x123456FF, 0x123456, 1.0, {17, 51, 86}},
    {"alpha byte 0 is invisible like air", 0xFFFFFF00, 0x000000, 0.0, {0, 0, 0}},
};

TEST_F(PaletteTest, SetMapPaletteStoresPremultipliedColourAndAlpha)
{
    for (const PaletteWordCase &c : kPaletteWords) {
        const uint16_t generation = Library.palette.generation;
        // A word's index is its block id, so c.word lands on Stone and the leading 0 on Air.
        const unsigned int words[2] = {0, c.word};
        SetMapPalette(words, 2);
        EXPECT_EQ(BlockTable[1].color, c.color) << c.what;
        EXPECT_EQ(BlockTable[1].alpha, c.alpha) << c.what;
        EXPECT_STREQ(BlockTable[1].name, "Stone") << c.what;
        EXPECT_EQ(BlockTable[1].flags, 0) << c.what;
        // The sum is an int, so it is cut back to 16 bits to match the counter when it wraps.
        EXPECT_EQ(Library.palette.generation, uint16_t(generation + 1)) << c.what;
        const uint32_t full = LightPalette[1][15];
        EXPECT_EQ((Rgb{int(full >> 16), int(full >> 8 & 255), int(full & 255)}), c.fullLight)
            << c.what;
    }
    EXPECT_EQ(DefaultBlockTable[1].color, 0x787878u);
    EXPECT_EQ(DefaultBlockTable[1].alpha, 1.0);
}

TEST_F(PaletteTest, SetMapPaletteCountsAndNullWordsChangeNoRowButMoveTheGeneration)
{
    struct {
        const char *what;
        bool nullWords;
        int count;
    } const cases[] = {
        {"count 0", false, 0},
        {"negative count", false, -3},
        {"null words with a positive count", true, 5},
    };
    // Opaque red, so that a word applied by mistake would turn Stone's 0x787878 into 0xFF0000.
    std::vector<unsigned int> words(BLOCK_TABLE_SIZE, 0xFF0000FF);
    for (const auto &c : cases) {
        const uint16_t generation = Library.palette.generation;
        SetMapPalette(c.nullWords ? nullptr : words.data(), c.count);
        EXPECT_EQ(Library.palette.generation, uint16_t(generation + 1)) << c.what;
        EXPECT_EQ(BlockTable[1].color, 0x787878u) << c.what;
        EXPECT_TRUE(Library.palette.built) << c.what;
    }

    // More words than rows: the first 256 are used and nothing beyond the table is written.
    std::vector<unsigned int> many(300, 0x00FF00FF);
    SetMapPalette(many.data(), int(many.size()));
    EXPECT_EQ(BlockTable[0].color, 0x00FF00u);
    EXPECT_EQ(BlockTable[BLOCK_TABLE_SIZE - 1].color, 0x00FF00u);
    EXPECT_STREQ(BlockTable[1].name, "Stone");
}

TEST(PaletteGenerationTest, WrapsFrom65535To0)
{
    // The counter is set to its last value by hand; a call with no words then moves it without
    // touching a colour, and 65536 does not fit in 16 bits, leaving 0.
    Library.palette.generation = 65535;
    SetMapPalette(nullptr, 0);
    EXPECT_EQ(Library.palette.generation, 0);
}

} // namespace
