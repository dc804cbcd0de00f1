// Biome ids the sample world uses, and which blocks let light through; the block ids are
// the library's.
#ifndef GELVANE_SAMPLE_BLOCKS_H
#define GELVANE_SAMPLE_BLOCKS_H

#include "render/block_ids.h"

#include <cstdint>

namespace sample
{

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
