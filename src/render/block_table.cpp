#include "render/block_table.h"

// Rows 146 to 255 stay zero: no name, colour 0, alpha 0.0, flags 0.
const BlockInfo DefaultBlockTable[BLOCK_TABLE_SIZE] = {
#define BLOCK_ROW(name, color, alpha, flags) {name, color, alpha, flags},
#include "render/builtin_blocks.inc"
#undef BLOCK_ROW
};

// Indexed by biome id, so the order is fixed.
const char *const BiomeNames[BIOME_COUNT] = {
    "Ocean",
    "Plains",
    "Desert",
    "Extreme Hills",
    "Forest",
    "Taiga",
    "Swampland",
    "River",
    "Hell",
    "Sky",
    "Frozen Ocean",
    "Frozen River",
    "Ice Plains",
    "Ice Mountains",
    "Mushroom Island",
    "Mushroom Island Shore",
    "Beach",
    "Desert Hills",
    "Forest Hills",
    "Taiga Hills",
    "Extreme Hills Edge",
    "Jungle",
    "Jungle Hills",
};
