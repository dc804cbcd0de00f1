/*
 * Translates the sample world's numeric block and biome ids into the names and properties of 1.18.
 * A block id goes one of three ways: air is answered directly, ids from BLOCK_FIRST_UNKNOWN_ID up
 * pick from the list of later blocks by their offset, and the rest are searched in the id table,
 * with stone as the fallback. Biome ids are searched in a table of their own, with plains as the
 * fallback. The tables are constant, so a result depends on the id alone and not on neighbouring
 * blocks or earlier calls.
 */
#include "modern_blocks.h"

#include "blocks.h"

#include <iterator>

namespace sample
{

namespace
{

using fixture::BlockState;

// One row of the block table. The search stops at the first match, so a second row with the same
// id would have no effect.
struct Named {
    uint8_t id;
    BlockState state;
};

// The properties shared by fences and panes, in order of name like those of the other states here.
// It must stay above kBlocks: objects in one source file are initialised in the order they are
// defined, and the rows of kBlocks call Fence, which reads this one. The sides stay false even
// where two fences stand next to each other, since a state is chosen by id alone.
const BlockState kFenceSides = {"",
                                {{"east", "false"},
                                 {"north", "false"},
                                 {"south", "false"},
                                 {"waterlogged", "false"},
                                 {"west", "false"}}};

// Builds a table row's state from the shared sides and a name. It suits glass panes as well, which
// have the same five properties.
BlockState Fence(const char *name)
{
    // Works on a copy, as the template serves three rows.
    BlockState s = kFenceSides;
    s.name = name;
    return s;
}

// Every block the sample generator places, as 1.18 names it.
const Named kBlocks[] = {
    {BLOCK_STONE, {"minecraft:stone", {}}},
    {BLOCK_GRASS, {"minecraft:grass_block", {{"snowy", "false"}}}},
    {BLOCK_DIRT, {"minecraft:dirt", {}}},
    {BLOCK_COBBLESTONE, {"minecraft:cobblestone", {}}},
    {BLOCK_PLANKS, {"minecraft:oak_planks", {}}},
    {BLOCK_BEDROCK, {"minecraft:bedrock", {}}},
    {BLOCK_WATER, {"minecraft:water", {{"level", "0"}}}},
    {BLOCK_LAVA, {"minecraft:lava", {{"level", "0"}}}},
    {BLOCK_SAND, {"minecraft:sand", {}}},
    {BLOCK_GRAVEL, {"minecraft:gravel", {}}},
    {BLOCK_GOLD_ORE, {"minecraft:gold_ore", {}}},
    {BLOCK_IRON_ORE, {"minecraft:iron_ore", {}}},
    {BLOCK_COAL_ORE, {"minecraft:coal_ore", {}}},
    {BLOCK_WOOD, {"minecraft:oak_log", {{"axis", "y"}}}},
    {BLOCK_LEAVES, {"minecraft:oak_leaves", {{"distance", "1"}, {"persistent", "false"}}}},
    {BLOCK_GLASS, {"minecraft:glass", {}}},
    {BLOCK_LAPIS_ORE, {"minecraft:lapis_ore", {}}},
    {BLOCK_SANDSTONE, {"minecraft:sandstone", {}}},
    {BLOCK_TALL_GRASS, {"minecraft:grass", {}}},
    {BLOCK_DEAD_BUSH, {"minecraft:dead_bush", {}}},
    {BLOCK_WOOL, {"minecraft:white_wool", {}}},
    {BLOCK_DANDELION, {"minecraft:dandelion", {}}},
    {BLOCK_ROSE, {"minecraft:poppy", {}}},
    {BLOCK_GOLD_BLOCK, {"minecraft:gold_block", {}}},
    {BLOCK_BRICK, {"minecraft:bricks", {}}},
    {BLOCK_BOOKSHELF, {"minecraft:bookshelf", {}}},
    {BLOCK_MOSS_STONE, {"minecraft:mossy_cobblestone", {}}},
    {BLOCK_OBSIDIAN, {"minecraft:obsidian", {}}},
    {BLOCK_TORCH, {"minecraft:torch", {}}},
    {BLOCK_FIRE,
     {"minecraft:fire",
      {{"age", "0"},
       {"east", "false"},
       {"north", "false"},
       {"south", "false"},
       {"up", "false"},
       {"west", "false"}}}},
    {BLOCK_DIAMOND_ORE, {"minecraft:diamond_ore", {}}},
    {BLOCK_CRAFTING_TABLE, {"minecraft:crafting_table", {}}},
    {BLOCK_WHEAT, {"minecraft:wheat", {{"age", "7"}}}},
    {BLOCK_FARMLAND, {"minecraft:farmland", {{"moisture", "7"}}}},
    {BLOCK_REDSTONE_ORE, {"minecraft:redstone_ore", {{"lit", "false"}}}},
    {BLOCK_SNOW, {"minecraft:snow", {{"layers", "1"}}}},
    {BLOCK_ICE, {"minecraft:ice", {}}},
    {BLOCK_SNOW_BLOCK, {"minecraft:snow_block", {}}},
    {BLOCK_CACTUS, {"minecraft:cactus", {{"age", "0"}}}},
    {BLOCK_CLAY, {"minecraft:clay", {}}},
    {BLOCK_SUGAR_CANE, {"minecraft:sugar_cane", {{"age", "0"}}}},
    {BLOCK_FENCE, Fence("minecraft:oak_fence")},
    {BLOCK_PUMPKIN, {"minecraft:pumpkin", {}}},
    {BLOCK_NETHERRACK, {"minecraft:netherrack", {}}},
    {BLOCK_SOUL_SAND, {"minecraft:soul_sand", {}}},
    {BLOCK_GLOWSTONE, {"minecraft:glowstone", {}}},
    {BLOCK_PORTAL, {"minecraft:nether_portal", {{"axis", "x"}}}},
    {BLOCK_GLASS_PANE, Fence("minecraft:glass_pane")},
    {BLOCK_MELON, {"minecraft:melon", {}}},
    {BLOCK_LILY_PAD, {"minecraft:lily_pad", {}}},
    {BLOCK_NETHER_BRICK, {"minecraft:nether_bricks", {}}},
    {BLOCK_NETHER_BRICK_FENCE, Fence("minecraft:nether_brick_fence")},
    {BLOCK_END_STONE, {"minecraft:end_stone", {}}},
    {BLOCK_DRAGON_EGG, {"minecraft:dragon_egg", {}}},
};

// The order is part of the mapping: entry i belongs to id BLOCK_FIRST_UNKNOWN_ID + i. A block
// inserted in the middle shifts the ones after it, and a changed length moves the point where the
// list starts over.
const BlockState kLaterBlocks[] = {
    {"minecraft:deepslate", {{"axis", "y"}}},
    {"minecraft:cobbled_deepslate", {}},
    {"minecraft:polished_deepslate", {}},
    {"minecraft:deepslate_bricks", {}},
    {"minecraft:tuff", {}},
    {"minecraft:calcite", {}},
    {"minecraft:amethyst_block", {}},
    {"minecraft:copper_block", {}},
    {"minecraft:exposed_copper", {}},
    {"minecraft:weathered_copper", {}},
    {"minecraft:oxidized_copper", {}},
    {"minecraft:cut_copper", {}},
    {"minecraft:raw_iron_block", {}},
    {"minecraft:raw_copper_block", {}},
    {"minecraft:raw_gold_block", {}},
    {"minecraft:moss_block", {}},
    {"minecraft:dripstone_block", {}},
    {"minecraft:smooth_basalt", {}},
    {"minecraft:blackstone", {}},
    {"minecraft:basalt", {{"axis", "y"}}},
    {"minecraft:crimson_planks", {}},
    {"minecraft:warped_planks", {}},
    {"minecraft:warped_wart_block", {}},
    {"minecraft:shroomlight", {}},
    {"minecraft:crying_obsidian", {}},
    {"minecraft:ancient_debris", {}},
    {"minecraft:netherite_block", {}},
    {"minecraft:lodestone", {}},
    {"minecraft:target", {{"power", "0"}}},
    {"minecraft:honeycomb_block", {}},
};

// Maps one way only: two ids may share a name, as DESERT and DESERT_HILLS do, so a name does not
// lead back to one id.
struct NamedBiome {
    uint8_t id;
    const char *name;
};

// The biomes that 1.18 merged or renamed take the name of the one they became.
const NamedBiome kBiomes[] = {
    {OCEAN, "minecraft:ocean"},
    {PLAINS, "minecraft:plains"},
    {DESERT, "minecraft:desert"},
    {EXTREME_HILLS, "minecraft:windswept_hills"},
    {FOREST, "minecraft:forest"},
    {TAIGA, "minecraft:taiga"},
    {SWAMPLAND, "minecraft:swamp"},
    {RIVER, "minecraft:river"},
    {HELL, "minecraft:nether_wastes"},
    {SKY, "minecraft:the_end"},
    {FROZEN_OCEAN, "minecraft:frozen_ocean"},
    {FROZEN_RIVER, "minecraft:frozen_river"},
    {ICE_PLAINS, "minecraft:snowy_plains"},
    {ICE_MOUNTAINS, "minecraft:snowy_slopes"},
    {BEACH, "minecraft:beach"},
    {DESERT_HILLS, "minecraft:desert"},
    {JUNGLE, "minecraft:jungle"},
};

} // namespace

// i must not be negative, because the conversion to size_t would turn it into a huge number and
// pick an unrelated entry.
BlockState LaterBlock(int i)
{
    // With the 30 entries above, 4 gives tuff, 30 starts again at deepslate and 34 gives tuff once
    // more.
    return kLaterBlocks[size_t(i) % std::size(kLaterBlocks)];
}

// Returns a copy that the caller may change; StateCodes::Make relies on this when it inserts
// "deepslate_" into the name.
BlockState ModernBlock(uint8_t id)
{
    if (id == BLOCK_AIR)
        return {"minecraft:air", {}};
    // Tested before the search, so a row of kBlocks with an id this high would never be reached.
    // The test also keeps the offset from being negative.
    if (id >= BLOCK_FIRST_UNKNOWN_ID)
        return LaterBlock(id - BLOCK_FIRST_UNKNOWN_ID);
    // A linear search is enough, because StateCodes::Of remembers each code's index and asks only
    // once per code and chunk.
    for (const Named &b : kBlocks)
        if (b.id == id)
            return b.state;
    return {"minecraft:stone", {}}; // no id the generator places comes here
}

// The result points to a string literal: it stays valid for the whole run and must not be freed.
const char *ModernBiome(uint8_t id)
{
    for (const NamedBiome &b : kBiomes)
        if (b.id == id)
            return b.name;
    return "minecraft:plains";
}

} // namespace sample
