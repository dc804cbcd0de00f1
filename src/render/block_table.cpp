/*
 * Fills two constant tables by expanding an include through a row macro, so include order sets
 * each index.
 */
#include "render/block_table.h"

const BlockInfo DefaultBlockTable[BLOCK_TABLE_SIZE] = {
#define BLOCK_ROW(name, color, alpha, flags) {name, color, alpha, flags},
#include "render/builtin_blocks.inc"
#undef BLOCK_ROW
};

const char *const BiomeNames[BIOME_COUNT] = {
#define BIOME_NAME(name) name,
#include "render/biome_names.inc"
#undef BIOME_NAME
};
