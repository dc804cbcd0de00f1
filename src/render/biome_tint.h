// Biome climate and the colours the game gives grass, foliage and water by biome: the
// grass and foliage colour follows the biome's temperature and rainfall, except in the
// biomes where the game fixes it (swamps, badlands, dark forests and a few later ones).
#ifndef GELVANE_BIOME_TINT_H
#define GELVANE_BIOME_TINT_H

#include <cstdint>

// How a biome's grass and foliage colours are found.
enum BiomeTintKind : uint8_t {
    TINT_CLIMATE,     // from temperature and rainfall
    TINT_SWAMP,       // fixed olive grass and foliage
    TINT_MANGROVE,    // swamp grass, fixed foliage
    TINT_BADLANDS,    // fixed brown grass and foliage
    TINT_DARK_FOREST, // climate grass darkened, climate foliage
    TINT_CHERRY,      // fixed light grass and foliage
    TINT_PALE_GARDEN, // fixed grey grass and foliage
};

// The climate of one biome id.
struct BiomeClimate {
    float temperature; // as the game gives it, -0.7 to 2.0
    float rainfall;    // 0.0 to 1.0
    BiomeTintKind tint;
    uint32_t water; // 0x00RRGGBB water colour of the game from 1.13 on
};

constexpr int BIOME_CLIMATE_COUNT = 186; // ids 0 to 185; ids above 175 came with 1.18 and later

// The climate of biome id; ids without a biome and ids past the table have ocean's.
const BiomeClimate &BiomeClimateOf(int biome);

// The grass colour 0x00RRGGBB of biome id.
uint32_t BiomeGrassColor(int biome);

// The foliage (leaves and vines) colour 0x00RRGGBB of biome id.
uint32_t BiomeFoliageColor(int biome);

#endif
