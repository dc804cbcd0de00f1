// Block and biome ids the sample world uses, and which blocks let light through.
#ifndef GELVANE_SAMPLE_BLOCKS_H
#define GELVANE_SAMPLE_BLOCKS_H

#include <cstdint>

namespace sample
{

enum BlockId : uint8_t {
    AIR = 0,
    STONE = 1,
    GRASS = 2,
    DIRT = 3,
    COBBLESTONE = 4,
    PLANKS = 5,
    BEDROCK = 7,
    WATER = 9,
    LAVA = 11,
    SAND = 12,
    GRAVEL = 13,
    GOLD_ORE = 14,
    IRON_ORE = 15,
    COAL_ORE = 16,
    WOOD = 17,
    LEAVES = 18,
    GLASS = 20,
    LAPIS_ORE = 21,
    SANDSTONE = 24,
    TALL_GRASS = 31,
    DEAD_BUSH = 32,
    WOOL = 35,
    DANDELION = 37,
    ROSE = 38,
    GOLD_BLOCK = 41,
    BRICK = 45,
    BOOKSHELF = 47,
    MOSS_STONE = 48,
    OBSIDIAN = 49,
    TORCH = 50,
    FIRE = 51,
    DIAMOND_ORE = 56,
    CRAFTING_TABLE = 58,
    FARMLAND = 60,
    WHEAT = 59,
    REDSTONE_ORE = 73,
    SNOW = 78,
    ICE = 79,
    SNOW_BLOCK = 80,
    CACTUS = 81,
    CLAY = 82,
    SUGAR_CANE = 83,
    FENCE = 85,
    PUMPKIN = 86,
    NETHERRACK = 87,
    SOUL_SAND = 88,
    GLOWSTONE = 89,
    PORTAL = 90,
    GLASS_PANE = 102,
    MELON = 103,
    LILY_PAD = 111,
    NETHER_BRICK = 112,
    NETHER_BRICK_FENCE = 113,
    END_STONE = 121,
    DRAGON_EGG = 122,
    FIRST_UNKNOWN_ID = 146,
};

enum BiomeId : uint8_t {
    OCEAN = 0,
    PLAINS = 1,
    DESERT = 2,
    EXTREME_HILLS = 3,
    FOREST = 4,
    TAIGA = 5,
    SWAMPLAND = 6,
    RIVER = 7,
    HELL = 8,
    SKY = 9,
    FROZEN_OCEAN = 10,
    FROZEN_RIVER = 11,
    ICE_PLAINS = 12,
    ICE_MOUNTAINS = 13,
    BEACH = 16,
    DESERT_HILLS = 17,
    JUNGLE = 21,
};

// True for blocks that light spreads into and through: air, liquids, glass, ice,
// leaves and the small blocks that do not fill their cell.
bool PassesLight(uint8_t id);

// The block light a block gives off, 0 for most.
int LightEmitted(uint8_t id);

} // namespace sample

#endif
