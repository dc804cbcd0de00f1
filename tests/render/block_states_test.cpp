// Block states of 1.13 on: the ids and data values of the game's conversion from 1.12,
// the rows of later blocks, display names and biome names.
#include "render/block_states.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The value BlockStateId returns for a name it cannot resolve, so the test compares it with the
// result directly.
constexpr int UNKNOWN = -1;
// A marker for this table alone: no result is compared with it, it selects the range check in the
// test below.
constexpr int MODERN = -2; // any row from 4096 on

// One call of BlockStateId: name, properties and dataVersion go in, id and data are the expected
// outcome. The data column is read only when id is an actual block id; for the two markers the
// test has fixed expectations of its own.
struct StateCase {
    const char *what;
    const char *name;
    const char *properties;
    int dataVersion;
    int id, data;
};

// The property string is matched as a whole, order included, and a miss falls back to the entry of
// the bare name. Spruce leaves show both: "distance=1,persistent=true" gives 18 with data 5, while
// the same pairs swapped, shortened or extended give 18 with data 1. Names can also depend on the
// data version, so a name is tried on both sides of its limit: short_grass is unknown at 3697 and
// is 31 with data 1 at 3698.
const StateCase kStateCases[] = {
    {"a block without properties", "minecraft:stone", "", 1519, 1, 0},
    {"the prefix is optional", "granite", "", 1519, 1, 1},
    {"wool by colour", "minecraft:red_wool", "", 2566, 35, 14},
    {"a log's axis", "minecraft:oak_log", "axis=x", 2566, 17, 4},
    {"dark oak wood in the second log id", "minecraft:dark_oak_log", "axis=y", 2566, 162, 1},
    {"still water over flowing", "minecraft:water", "level=0", 2566, 9, 0},
    {"still water over flowing, falling", "minecraft:water", "level=3", 2566, 9, 3},
    {"still lava over flowing", "minecraft:lava", "level=0", 2566, 11, 0},
    {"several pairs: the lowest", "minecraft:dead_bush", "", 2566, 31, 0},
    {"several pairs of one id: the lowest", "minecraft:mushroom_stem",
     "down=true,east=true,north=true,south=true,up=true,west=true", 2566, 99, 15},
    {"a state in the conversion's own key order", "minecraft:redstone_wire",
     "east=none,north=none,power=7,south=none,west=none", 2566, 55, 7},
    {"no exact entry: the block name's", "minecraft:grass_block", "snowy=true", 2566, 2, 0},
    {"unsorted keys match no state: the block name's", "minecraft:spruce_leaves",
     "persistent=true,distance=1", 2566, 18, 1},
    {"leaves by their sorted properties", "minecraft:spruce_leaves", "distance=1,persistent=true",
     2566, 18, 5},
    {"a property list cut short: the block name's", "minecraft:spruce_leaves", "distance=1", 2566,
     18, 1},
    {"a property list that goes on: the block name's", "minecraft:spruce_leaves",
     "distance=1,persistent=true,waterlogged=false", 1519, 18, 1},
    {"a pair cut short: the block name's", "minecraft:spruce_leaves", "distance=1,persistent=t",
     2566, 18, 1},
    {"cave air is air", "minecraft:cave_air", "", 1519, 0, 0},
    {"void air is air", "minecraft:void_air", "", 1519, 0, 0},
    {"tall grass under its name of 1.13", "minecraft:grass", "", 2566, 31, 1},
    {"short grass from 1.20.3 on", "minecraft:short_grass", "", 3698, 31, 1},
    {"short grass before 1.20.3 is no block", "minecraft:short_grass", "", 3697, UNKNOWN, 0},
    {"oak sign from 1.14 on", "minecraft:oak_sign", "rotation=0,waterlogged=false", 1952, 63, 0},
    {"dirt path from 1.17 on", "minecraft:dirt_path", "", 2724, 208, 0},
    {"a filled cauldron from 1.17 on", "minecraft:water_cauldron", "level=3", 2730, 118, 3},
    {"a block of 1.13", "minecraft:blue_ice", "", 1519, MODERN, 0},
    {"a block of 1.17", "minecraft:deepslate", "axis=y", 2730, MODERN, 0},
    {"the chain under its name of 1.21.9", "minecraft:iron_chain", "axis=y", 4554, MODERN, 0},
    {"a name unlike its display name", "minecraft:coal_block", "", 1519, 173, 0},
    {"a name that only starts a name", "minecraft:ston", "", 1519, UNKNOWN, 0},
    {"a name that goes on past a name", "minecraft:stonex", "", 1519, UNKNOWN, 0},
    {"the display name is no name", "minecraft:Stone", "", 1519, UNKNOWN, 0},
    {"a name no version used", "minecraft:frobnicator", "", 3000, UNKNOWN, 0},
    {"a name of another namespace", "othermod:stone", "", 3000, UNKNOWN, 0},
    {"an empty name", "", "", 3000, UNKNOWN, 0},
};

TEST(BlockStates, MapToTheConversionOrToALaterRow)
{
    for (const StateCase &c : kStateCases) {
        SCOPED_TRACE(c.what);
        // No case expects 77, so a lookup that succeeds must write data even when the result is 0,
        // and one that fails can be seen to leave it alone.
        int data = 77;
        const int id = BlockStateId(c.name, c.properties, c.dataVersion, &data);
        // Only the range is checked, so a case does not depend on which row the block occupies.
        if (c.id == MODERN) {
            EXPECT_GE(id, FIRST_MODERN_BLOCK_ID);
            EXPECT_LT(id, FIRST_MODERN_BLOCK_ID + MODERN_BLOCK_COUNT);
            EXPECT_EQ(data, 0);
        } else if (c.id == UNKNOWN) {
            EXPECT_EQ(id, UNKNOWN);
            EXPECT_EQ(data, 77);
        } else {
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(data, c.data);
        }
    }
    // The same block under its old and new names, each from its own version on.
    int data = 0;
    // Two failed lookups would also be equal, both being -1; the iron_chain case in the table
    // rules that out by requiring a later row at the same version.
    EXPECT_EQ(BlockStateId("iron_chain", "axis=y", 4554, &data),
              BlockStateId("chain", "axis=y", 2566, &data));
}

// Each later block has a row of its own that is named after it and drawn like the rows
// below 4096: premultiplied, with the flags those use. (Wall signs and banners share the
// display names of the standing ones.)
TEST(BlockStates, LaterRowsAreNamedLikeTheRowsBelow)
{
    for (int i = 0; i < MODERN_BLOCK_COUNT; i++) {
        const BlockInfo row = ModernBlockRow(FIRST_MODERN_BLOCK_ID + i);
        SCOPED_TRACE(i);
        // Has to be an ASSERT: strlen and the messages below would otherwise be handed a null
        // name.
        ASSERT_NE(row.name, nullptr);
        EXPECT_GT(strlen(row.name), 0u);
        // Premultiplied colour cannot exceed its alpha in any channel. An alpha of 0.535 allows at
        // most 136 (136.425 cut down), 1.0 allows 255, and 0.0 forces all three channels to 0.
        const uint32_t most = uint32_t(255.0 * row.alpha);
        for (int shift : {16, 8, 0})
            EXPECT_LE((row.color >> shift) & 0xff, most) << row.name;
        // The accepted values are no bits, bit 0 alone, or bit 0 with exactly one of bits 1 and 2;
        // those two do not occur together or without bit 0.
        EXPECT_TRUE(row.flags == 0 || row.flags == 1 || row.flags == 3 || row.flags == 5);
    }
    // Receives the data values of the lookups below, which only care about the id.
    int data = 0;
    const int deepslate = BlockStateId("deepslate", "axis=y", 2730, &data);
    EXPECT_STREQ(ModernBlockRow(deepslate).name, "Deepslate");
    EXPECT_EQ(ModernBlockRow(deepslate).alpha, 1.0);
    const int door = BlockStateId("minecraft:cherry_door", "", 3465, &data);
    EXPECT_EQ(ModernBlockRow(door).alpha, 0.0); // as the wooden door
    const int bubbles = BlockStateId("minecraft:bubble_column", "drag=true", 1519, &data);
    // An exact comparison, which holds only while alpha is stored as a double: 0.535 rounded to
    // float would differ.
    EXPECT_EQ(ModernBlockRow(bubbles).alpha, 0.535); // as water
    EXPECT_EQ(ModernBlockRow(bubbles).flags, BF_TRANSPARENT | BF_LIQUID);
    // The ids just outside the half-open range on either side must yield a row with a null name.
    for (int id : {FIRST_MODERN_BLOCK_ID - 1, FIRST_MODERN_BLOCK_ID + MODERN_BLOCK_COUNT})
        EXPECT_EQ(ModernBlockRow(id).name, nullptr) << id;
}

TEST(BlockStates, DisplayNames)
{
    // A null display means that the lookup must return null. The lookup takes no data version, so
    // grass and short_grass both have a name here although BlockStateId ties short_grass to a
    // version.
    const struct {
        const char *name, *display;
    } cases[] = {
        {"minecraft:grass_block", "Grass Block"},
        {"minecraft:deepslate_diamond_ore", "Deepslate Diamond Ore"},
        {"short_grass", "Short Grass"},
        {"minecraft:grass", "Grass"},
        {"minecraft:frobnicator", nullptr},
    };
    for (const auto &c : cases) {
        const char *shown = BlockDisplayName(c.name);
        if (c.display)
            EXPECT_STREQ(shown, c.display) << c.name;
        else
            EXPECT_EQ(shown, nullptr) << c.name;
    }
}

TEST(BlockStates, ModernBiomeNamesKeepTheNumericIds)
{
    // Each case is checked in both directions. Several names may lead to one id, but an id has a
    // single display name, so both names of 12 expect "Snowy Plains".
    const struct {
        const char *name;
        int id;
        const char *display;
    } cases[] = {
        {"minecraft:plains", 1, "Plains"},
        {"minecraft:dark_forest", 29, "Dark Forest"},
        {"minecraft:badlands", 37, "Badlands"},
        {"minecraft:snowy_tundra", 12, "Snowy Plains"}, // its name until 1.17
        {"minecraft:snowy_plains", 12, "Snowy Plains"}, // and from 1.18 on
        {"minecraft:windswept_hills", 3, "Windswept Hills"},
        {"minecraft:warm_ocean", 44, "Warm Ocean"},
        {"minecraft:lush_caves", 175, "Lush Caves"},
        {"minecraft:meadow", 176, "Meadow"},
        {"minecraft:cherry_grove", 184, "Cherry Grove"},
        {"minecraft:pale_garden", 185, "Pale Garden"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModernBiomeId(c.name), c.id) << c.name;
        EXPECT_STREQ(ModernBiomeName(c.id), c.display) << c.name;
    }
    EXPECT_EQ(ModernBiomeId("minecraft:frobnicated_hills"), -1);
    EXPECT_STREQ(ModernBiomeName(40), "Small End Islands");
    // 128 is a gap in the numbering, with named ids on both sides (44 and 175), so a range check
    // on the id would not be enough.
    EXPECT_EQ(ModernBiomeName(128), nullptr);
    // -1 is what ModernBiomeId returns for an unknown name, so its result can be passed on without
    // a check and gives null.
    EXPECT_EQ(ModernBiomeName(-1), nullptr);
}

} // namespace
