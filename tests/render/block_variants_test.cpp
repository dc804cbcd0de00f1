// The colours of the kinds that data values select.
#include "render/block_variants.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Each dyed family shows sixteen colours, one per data value, and nothing past them.
TEST(BlockVariants, DyedFamiliesHaveSixteenDistinctColours)
{
    for (int id : {35, 95, 159, 160, 171, 251, 252}) {
        SCOPED_TRACE(id);
        std::set<uint32_t> words;
        for (int data = 0; data < 16; data++) {
            const uint32_t w = BlockVariantWord(id, data);
            EXPECT_NE(w, 0u) << data;
            words.insert(w);
        }
        EXPECT_EQ(words.size(), 16u);
        EXPECT_EQ(BlockVariantWord(id, 16), 0u);
    }
    // Glass keeps its translucency in every colour; wool is opaque.
    EXPECT_EQ(BlockVariantWord(95, 14) & 0xff, 0x7fu);
    EXPECT_EQ(BlockVariantWord(35, 14) & 0xff, 0xffu);
    // The same colour across families is still told apart: red wool is not red concrete.
    EXPECT_NE(BlockVariantWord(35, 14), BlockVariantWord(251, 14));
}

struct VariantCase {
    const char *what;
    int id, data;
    bool hasKind;
};

const VariantCase kCases[] = {
    {"stone", 1, 0, true},
    {"polished andesite", 1, 6, true},
    {"stone has no kind 7", 1, 7, false},
    {"podzol", 3, 2, true},
    {"red sand", 12, 1, true},
    {"dark oak planks", 5, 5, true},
    {"planks have no kind 6", 5, 6, false},
    {"upright jungle log", 17, 3, true},
    {"jungle bark", 17, 15, true},
    {"dark oak log", 162, 1, true},
    {"log2 has no third wood", 162, 2, false},
    {"decaying acacia leaves", 161, 8, true},
    {"oxeye daisy", 38, 8, true},
    {"no flower 9", 38, 9, false},
    {"peony, lower half", 175, 5, true},
    {"upper half of a double plant", 175, 8, false},
    {"upper quartz slab", 44, 15, true},
    {"upper dark oak slab", 126, 13, true},
    {"grass has no kinds", 2, 0, false},
    {"negative data", 35, -1, false},
    {"negative id", -1, 0, false},
    {"id past the numeric table", 256, 0, false},
};

TEST(BlockVariants, KindsExistWhereTheDataValueNamesOne)
{
    for (const VariantCase &c : kCases)
        EXPECT_EQ(BlockVariantWord(c.id, c.data) != 0, c.hasKind) << c.what;
}

// Where the data value also holds an axis or a half, the kind alone picks the colour,
// except that a log seen from above shows its rings when upright and its bark otherwise.
TEST(BlockVariants, OrientationBitsKeepTheKind)
{
    EXPECT_EQ(BlockVariantWord(44, 4), BlockVariantWord(44, 12)); // brick slab, lower and upper
    EXPECT_EQ(BlockVariantWord(18, 1), BlockVariantWord(18, 13)); // spruce leaves, decaying
    EXPECT_EQ(BlockVariantWord(17, 4), BlockVariantWord(17, 8));  // oak on both sides
    EXPECT_NE(BlockVariantWord(17, 0), BlockVariantWord(17, 4));  // rings, bark
    EXPECT_NE(BlockVariantWord(17, 0), BlockVariantWord(17, 2));  // oak, birch
    EXPECT_EQ(BlockVariantWord(125, 2), BlockVariantWord(5, 2));  // birch slab, birch planks
}

} // namespace
