// Colours by kind and by biome (RF_BLOCK_VARIANTS, RF_BIOME_TINT): what each option
// changes, what it leaves alone, how a colour scheme's own colour overrides both, and
// which sections keep their data values.
#include "caller_load.h"
#include "render_test.h"

#include "render/block_kinds.h"

#include <set>
#include <vector>

namespace
{

using BlockKindsTest = RenderTest;

constexpr int WOOL = 35, GRASS = 2, DOUBLE_PLANT = 175, STAIRS = 53, COBBLESTONE = 4;
constexpr int JUNGLE = 21, SWAMP = 6;
constexpr int BOTH = RF_BLOCK_VARIANTS | RF_BIOME_TINT;

// Row 0 of chunk (0, 0): wool of data 0 to 15 on stone; row 2: grass, jungle in its west
// half and swamp in its east half; row 4: a double plant of data 4 whose upper half (data
// 8) stands on its lower one in column 0, and its lower half alone one block higher in
// column 1, so that both tops lie at the same height over the same relief; cobblestone in
// the rest of row 4.
void BuildKindsWorld(fixture::World &world)
{
    fixture::ChunkContent &c = world.chunk(0, 0);
    c.layer(0, 60, 1);
    for (int x = 0; x < 16; x++) {
        c.set(x, 61, 0, WOOL);
        c.dataValue(x, 61, 0, x);
        c.set(x, 61, 2, GRASS);
        c.biome(x, 2, x < 8 ? JUNGLE : SWAMP);
        c.set(x, 61, 4, COBBLESTONE);
    }
    c.set(0, 61, 4, DOUBLE_PLANT);
    c.dataValue(0, 61, 4, 4);
    c.set(0, 62, 4, DOUBLE_PLANT);
    c.dataValue(0, 62, 4, 8);
    c.set(1, 62, 4, DOUBLE_PLANT);
    c.dataValue(1, 62, 4, 4);
}

std::vector<uint8_t> Draw(const std::string &dir, int flags)
{
    std::vector<uint8_t> bits(16 * 16 * 4);
    DrawMap(dir.c_str(), 8, 8, 255, 16, 16, 1.0, bits.data(), flags, nullptr);
    return bits;
}

Rgb Pixel(const std::vector<uint8_t> &bits, int x, int z)
{
    return ToRgb(PixelAt(bits.data(), 16, x, z));
}

// The distinct colours of row z, columns from to to - 1.
size_t ColoursOf(const std::vector<uint8_t> &bits, int z, int from, int to)
{
    std::set<Rgb> colours;
    for (int x = from; x < to; x++)
        colours.insert(Pixel(bits, x, z));
    return colours.size();
}

// The words the Standard scheme installs: each built-in row's colour divided by its alpha.
std::vector<unsigned> StandardWords()
{
    std::vector<unsigned> words(BLOCK_TYPE_COUNT, 0);
    for (int id = 0; id < BLOCK_TYPE_COUNT; id++) {
        const BlockInfo &row = DefaultBlockTable[id];
        if (row.alpha == 0.0)
            continue;
        const auto channel = [&](int shift) {
            return unsigned(double((row.color >> shift) & 0xff) / row.alpha) & 0xff;
        };
        words[size_t(id)] = channel(16) << 24 | channel(8) << 16 | channel(0) << 8 |
                            (unsigned(row.alpha * 255.0) & 0xff);
    }
    return words;
}

TEST_F(BlockKindsTest, EachOptionColoursOnlyItsOwnBlocks)
{
    BuildKindsWorld(world);
    ASSERT_TRUE(WriteWorld());
    struct Case {
        int flags;
        size_t woolColours;
        bool grassByBiome;
    };
    const Case cases[] = {
        {0, 1, false},
        {RF_BLOCK_VARIANTS, 16, false},
        {RF_BIOME_TINT, 1, true},
        {BOTH, 16, true},
    };
    const std::vector<uint8_t> plain = Draw(dir, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        const std::vector<uint8_t> bits = Draw(dir, c.flags);
        EXPECT_EQ(ColoursOf(bits, 0, 0, 16), c.woolColours);
        EXPECT_EQ(ColoursOf(bits, 2, 1, 8), 1u);
        EXPECT_EQ(ColoursOf(bits, 2, 8, 16), 1u);
        EXPECT_EQ(Pixel(bits, 4, 2) != Pixel(bits, 12, 2), c.grassByBiome);
        // A block without kinds or tints keeps its colour under every option.
        EXPECT_EQ(Pixel(bits, 8, 4), Pixel(plain, 8, 4));
        // The upper half of a double plant has the kind of the half below it.
        EXPECT_EQ(Pixel(bits, 0, 4), Pixel(bits, 1, 4));
        EXPECT_EQ(Pixel(bits, 0, 4) != Pixel(plain, 0, 4), (c.flags & RF_BLOCK_VARIANTS) != 0);
    }
}

// A scheme colour of its own for an id wins over its kinds and tints; the Standard
// scheme's word, the built-in colour, keeps them.
TEST_F(BlockKindsTest, SchemeColourOfItsOwnWinsOverKindsAndTints)
{
    BuildKindsWorld(world);
    ASSERT_TRUE(WriteWorld());
    std::vector<unsigned> words = StandardWords();
    SetMapPalette(words.data(), int(words.size()));
    const std::vector<uint8_t> standard = Draw(dir, BOTH);
    EXPECT_EQ(ColoursOf(standard, 0, 0, 16), 16u);
    EXPECT_NE(Pixel(standard, 4, 2), Pixel(standard, 12, 2));

    words[WOOL] = 0xC03020FF;
    words[GRASS] = 0x40A040FF;
    SetMapPalette(words.data(), int(words.size()));
    const std::vector<uint8_t> own = Draw(dir, BOTH);
    EXPECT_EQ(ColoursOf(own, 0, 0, 16), 1u);
    EXPECT_EQ(Pixel(own, 4, 2), Pixel(own, 12, 2));
    EXPECT_EQ(Pixel(own, 0, 4), Pixel(standard, 0, 4));
}

// Data values cost memory: a section keeps only those that select a block's kind and are
// not 0, as a list, or whole when the list would be as long; and they read back as stored.
TEST_F(BlockKindsTest, SectionsKeepOnlyTheDataValuesThatSelectKinds)
{
    fixture::ChunkContent &c = world.chunk(0, 0);
    c.layer(0, 15, 1); // section 0: stone of data 0
    for (int x = 0; x < 16; x++) {
        c.set(x, 20, 0, STAIRS); // section 1: stairs, whose data values face them
        c.dataValue(x, 20, 0, 3);
        c.set(x, 40, 0, WOOL); // section 2: wool of data x, 15 of them not 0
        c.dataValue(x, 40, 0, x);
    }
    c.layer(48, 63, WOOL); // section 3: wool of data 1 to 15 throughout
    for (int y = 48; y < 64; y++)
        for (int z = 0; z < 16; z++)
            for (int x = 0; x < 16; x++)
                c.dataValue(x, y, z, (x + y + z) % 15 + 1);
    ASSERT_TRUE(WriteWorld());
    ChunkData *chunk = LoadOnCaller(dir.c_str(), 0, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->dataSections[0], EmptySection);
    EXPECT_EQ(chunk->dataSections[1], EmptySection);
    for (int x = 0; x < 16; x++) {
        EXPECT_EQ(ChunkDataValue(chunk, 40 * 256 + x), x);
        EXPECT_EQ(ChunkDataValue(chunk, 40 * 256 + 16 + x), 0);
        EXPECT_EQ(ChunkDataValue(chunk, 20 * 256 + x), 0);
    }
    for (int i = 48 * 256; i < 64 * 256; i++) {
        const int x = i % 16, z = i / 16 % 16, y = i / 256;
        ASSERT_EQ(ChunkDataValue(chunk, i), (x + y + z) % 15 + 1) << "block " << i;
    }
    EXPECT_EQ(chunk->poolSize, uint32_t(4 * SECTION_BLOCKS + (2 + 2 * 15) + (2 + SECTION_NIBBLES)));
    DiscardChunk(chunk);
}

} // namespace
