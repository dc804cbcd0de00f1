// Grass, foliage and water colours by biome, against the colours the game shows.
#include "render/biome_tint.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Largest difference of one channel between two 0x00RRGGBB colours.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

struct TintCase {
    int biome;
    uint32_t grass, foliage, water; // as the game of 1.16 colours them
    const char *what;
};

// The climate cases span the model: hot and dry, cold, lush, and the middle; the fixed
// ones must come out exactly.
const TintCase kClimateCases[] = {
    {0, 0x8EB971, 0x71A74D, 0x3F76E4, "ocean"},
    {1, 0x91BD59, 0x77AB2F, 0x3F76E4, "plains"},
    {2, 0xBFB755, 0xAEA42A, 0x3F76E4, "desert, temperature 2 clamped to 1"},
    {3, 0x8AB689, 0x6DA36B, 0x3F76E4, "extreme hills"},
    {4, 0x79C05A, 0x59AE30, 0x3F76E4, "forest"},
    {5, 0x86B783, 0x68A464, 0x3F76E4, "taiga"},
    {10, 0x80B497, 0x60A17B, 0x3938C9, "frozen ocean"},
    {12, 0x80B497, 0x60A17B, 0x3F76E4, "ice plains, temperature 0"},
    {14, 0x55C93F, 0x2BBB0F, 0x3F76E4, "mushroom island"},
    {21, 0x59C93C, 0x30BB0B, 0x3F76E4, "jungle"},
    {23, 0x64C73F, 0x3EB80F, 0x3F76E4, "jungle edge"},
    {27, 0x88BB67, 0x6BA941, 0x3F76E4, "birch forest"},
    {30, 0x80B497, 0x60A17B, 0x3F76E4, "cold taiga, temperature below 0"},
    {32, 0x86B87F, 0x68A55F, 0x3F76E4, "mega taiga"},
    {35, 0xBFB755, 0xAEA42A, 0x3F76E4, "savanna, no rain"},
    {44, 0x8EB971, 0x71A74D, 0x43D5EE, "warm ocean"},
};

const TintCase kFixedCases[] = {
    {6, 0x6A7039, 0x6A7039, 0x617B64, "swampland"},
    {134, 0x6A7039, 0x6A7039, 0x617B64, "swampland M"},
    {37, 0x90814D, 0x9E814D, 0x3F76E4, "mesa"},
    {166, 0x90814D, 0x9E814D, 0x3F76E4, "mesa plateau F M"},
};

TEST(BiomeTint, ClimateColoursFollowTheGame)
{
    for (const TintCase &c : kClimateCases) {
        SCOPED_TRACE(c.what);
        EXPECT_LE(ChannelDistance(BiomeGrassColor(c.biome), c.grass), 10);
        EXPECT_LE(ChannelDistance(BiomeFoliageColor(c.biome), c.foliage), 10);
        EXPECT_EQ(BiomeClimateOf(c.biome).water, c.water);
    }
    // The model separates what the eye separates: desert grass is not jungle grass.
    EXPECT_GT(ChannelDistance(BiomeGrassColor(2), BiomeGrassColor(21)), 50);
}

TEST(BiomeTint, FixedCasesAreTheGameConstants)
{
    for (const TintCase &c : kFixedCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BiomeGrassColor(c.biome), c.grass);
        EXPECT_EQ(BiomeFoliageColor(c.biome), c.foliage);
        EXPECT_EQ(BiomeClimateOf(c.biome).water, c.water);
    }
    // Roofed forest: the forest's foliage, and its grass averaged with a dark green.
    EXPECT_EQ(BiomeFoliageColor(29), BiomeFoliageColor(4));
    EXPECT_LE(ChannelDistance(BiomeGrassColor(29), 0x507A32), 6);
    EXPECT_LT(BiomeGrassColor(29) >> 8 & 0xff, BiomeGrassColor(4) >> 8 & 0xff);
}

TEST(BiomeTint, IdsWithoutABiomeTakeTheOceans)
{
    for (int id : {-1, 40, 128, 186, 255, 100000}) {
        EXPECT_EQ(BiomeGrassColor(id), BiomeGrassColor(0)) << id;
        EXPECT_EQ(BiomeClimateOf(id).temperature, 0.5f) << id;
    }
    // The biomes of 1.18 on have climates of their own.
    EXPECT_LT(BiomeClimateOf(180).temperature, 0.0f); // frozen peaks
    EXPECT_EQ(BiomeGrassColor(184), 0xB6DB61u);       // cherry grove
}

} // namespace
