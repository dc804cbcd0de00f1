// The block names of worlds from 1.13 on: each block state maps to the id and data value
// that the game's own conversion from 1.12 gives it, or, for a block that came after
// 1.12, to a row of its own from id 4096 on; with the English display names of blocks
// and the biome names of those versions.
#ifndef GELVANE_BLOCK_STATES_H
#define GELVANE_BLOCK_STATES_H

#include "render/block_table.h"

constexpr int FIRST_MODERN_BLOCK_ID = 4096; // ids below are the numeric era's
constexpr int MODERN_BLOCK_COUNT = 715;     // rows 4096 to 4810

// The row of block id, from FIRST_MODERN_BLOCK_ID to FIRST_MODERN_BLOCK_ID +
// MODERN_BLOCK_COUNT - 1, in the layout of the built-in table; a row without a name,
// colour 0, alpha 0.0 and flags 0 for any other id.
BlockInfo ModernBlockRow(int id);

// The block id of a state in a chunk of that DataVersion: name with or without the
// "minecraft:" prefix, properties as "key=value" pairs joined by commas in byte order of
// their keys ("" for none). A name that the game gave a block from some DataVersion on
// ("short_grass" from 3698) is read as the block's earlier name from that version on. A
// state the conversion knows gives its id and writes its data value to data; any other
// state of a known block takes the entry of its block name; a block that came after 1.12
// gives its row (data 0). Returns -1, writing nothing, for a name that the chunk's
// version did not use.
int BlockStateId(const char *name, const char *properties, int dataVersion, int *data);

// The English display name of a block name, with or without the prefix ("Grass Block",
// "Deepslate Diamond Ore"), or null for a name that no version used.
const char *BlockDisplayName(const char *name);

// The numeric biome id of a biome name of 1.13 on (with or without the prefix): the id
// the game gave it, or one from 176 on for biomes that came with 1.18 and later; -1 for a
// name no version used.
int ModernBiomeId(const char *name);

// The English display name that the latest game gives numeric biome id ("Dark Forest"),
// or null for ids without a biome.
const char *ModernBiomeName(int id);

#endif
