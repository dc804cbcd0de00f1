// The walk's state texts split into the name and properties that the block tables take.
#include "world/palette_ids.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(PaletteIds, StateTextsAndBiomeNamesGiveTheTablesIds)
{
    // An unknown name and a text whose bracket never closes both expect -1.
    const struct {
        const char *state;
        int dataVersion;
        int id;
    } kBlocks[] = {
        {"minecraft:stone", 1631, 1},
        {"minecraft:oak_log[axis=y]", 2566, 17},
        {"minecraft:water[level=0]", 3955, 9},
        {"minecraft:grass_block[snowy=false]", 3955, 2},
        {"minecraft:oak_stairs[facing=east,half=top,shape=straight,waterlogged=false]", 3955, 53},
        {"minecraft:short_grass", 3955, 31}, // renamed in 1.20.3
        {"minecraft:no_such_block", 3955, -1},
        {"minecraft:stone[", 3955, -1},
    };
    for (const auto &c : kBlocks)
        EXPECT_EQ(PaletteBlockId(c.state, int32_t(strlen(c.state)), c.dataVersion), c.id)
            << c.state;
    // Only a lower bound is checked, so the test does not depend on the exact id given to
    // deepslate.
    const char *deepslate = "minecraft:deepslate[axis=y]";
    EXPECT_GE(PaletteBlockId(deepslate, int32_t(strlen(deepslate)), 3955), 4096);

    // The second argument is the name's length counted by hand, 16 for "minecraft:plains", and
    // must change along with the name.
    EXPECT_EQ(PaletteBiomeId("minecraft:plains", 16), 1);
    EXPECT_EQ(PaletteBiomeId("minecraft:dark_forest", 21), 29);
    EXPECT_EQ(PaletteBiomeId("minecraft:no_such_biome", 23), -1);
}

} // namespace
