// The names that worlds of 1.18 give the sample world's blocks and biomes.
#ifndef GELVANE_SAMPLE_MODERN_BLOCKS_H
#define GELVANE_SAMPLE_MODERN_BLOCKS_H

#include "modern_chunk.h"

#include <cstdint>

namespace sample
{

// The block state of 1.18 that numeric block id stands for, with the properties the game
// writes for it as placed by the generator (still water, an upright log, an unlit ore);
// ids the sample uses for blocks the numeric era did not know are given the blocks that
// came later, LaterBlock(id - BLOCK_FIRST_UNKNOWN_ID).
fixture::BlockState ModernBlock(uint8_t id);

// The i-th of the blocks that came after 1.12 (deepslate, copper, amethyst, ...), repeating.
fixture::BlockState LaterBlock(int i);

// The name of 1.18 of numeric biome id, for the biomes the sample uses; plains for others.
const char *ModernBiome(uint8_t id);

} // namespace sample

#endif
