/*
 * Turns a biome id into a grass or foliage colour. Both lookups fetch the biome's climate row and
 * switch on its tint: fixed kinds return a constant, and the rest blend three corner colours by
 * temperature and rainfall. Everything read is constant, so calls may come in any order.
 */
#include "render/biome_tint.h"

#include <algorithm>

namespace
{

// Indexed by biome id, so the order is fixed.
const BiomeClimate kClimates[BIOME_CLIMATE_COUNT] = {
#define BIOME_CLIMATE(temperature, rainfall, tint, water) {temperature, rainfall, tint, water},
#include "render/biome_climate.inc"
#undef BIOME_CLIMATE
};

// The cold, dry and lush corners of each colour model.
struct Corners {
    uint32_t cold, dry, lush;
};
// Expands to a whole definition, so the include must use it exactly once.
#define GRASS_CORNERS(cold, dry, lush) constexpr Corners kGrass = {cold, dry, lush};
#define FOLIAGE_CORNERS(cold, dry, lush) constexpr Corners kFoliage = {cold, dry, lush};
#include "render/biome_climate.inc"
#undef GRASS_CORNERS
#undef FOLIAGE_CORNERS

constexpr uint32_t SWAMP_COLOR = 0x6A7039;
constexpr uint32_t BADLANDS_GRASS = 0x90814D;
constexpr uint32_t BADLANDS_FOLIAGE = 0x9E814D;
constexpr uint32_t MANGROVE_FOLIAGE = 0x8DB127;
constexpr uint32_t CHERRY_COLOR = 0xB6DB61;
constexpr uint32_t PALE_GARDEN_GRASS = 0x778272;
constexpr uint32_t PALE_GARDEN_FOLIAGE = 0x878D76;
constexpr uint32_t DARK_FOREST_SHADE = 0x28340A; // averaged with the climate grass

// The model's colour at a climate: temperature t and rainfall clamped to 0..1, the
// rainfall scaled by t, each channel interpolated over the triangle of the three corners.
uint32_t ClimateColor(const Corners &c, const BiomeClimate &climate)
{
    const double t = std::clamp(double(climate.temperature), 0.0, 1.0);
    // Scaling by t keeps r at or below t, so the weights 1 - t, t - r and r are never negative and
    // sum to 1. Temperature 0.8 and rainfall 0.4 give r = 0.32 and weights 0.2, 0.48 and 0.32.
    const double r = std::clamp(double(climate.rainfall), 0.0, 1.0) * t;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double v = double((c.cold >> shift) & 0xff) * (1.0 - t) +
                         double((c.dry >> shift) & 0xff) * (t - r) +
                         double((c.lush >> shift) & 0xff) * r;
        // Adding 0.5 makes the truncating cast round to nearest.
        out |= uint32_t(std::clamp(v + 0.5, 0.0, 255.0)) << shift;
    }
    return out;
}

} // namespace

const BiomeClimate &BiomeClimateOf(int biome)
{
    // A negative id takes row 0 as well.
    return biome >= 0 && biome < BIOME_CLIMATE_COUNT ? kClimates[biome] : kClimates[0];
}

uint32_t BiomeGrassColor(int biome)
{
    const BiomeClimate &climate = BiomeClimateOf(biome);
    switch (climate.tint) {
    case TINT_SWAMP:
    case TINT_MANGROVE:
        return SWAMP_COLOR;
    case TINT_BADLANDS:
        return BADLANDS_GRASS;
    case TINT_CHERRY:
        return CHERRY_COLOR;
    case TINT_PALE_GARDEN:
        return PALE_GARDEN_GRASS;
    case TINT_DARK_FOREST:
        // Clearing each channel's low bit keeps the shift from leaking it into the channel below;
        // the shade's channels are even already. 0x50 with 0x28 gives 0x3C.
        return ((ClimateColor(kGrass, climate) & 0xFEFEFE) + DARK_FOREST_SHADE) >> 1;
    case TINT_CLIMATE:
        break;
    }
    return ClimateColor(kGrass, climate);
}

uint32_t BiomeFoliageColor(int biome)
{
    const BiomeClimate &climate = BiomeClimateOf(biome);
    switch (climate.tint) {
    case TINT_SWAMP:
        return SWAMP_COLOR;
    case TINT_MANGROVE:
        return MANGROVE_FOLIAGE;
    case TINT_BADLANDS:
        return BADLANDS_FOLIAGE;
    case TINT_CHERRY:
        return CHERRY_COLOR;
    case TINT_PALE_GARDEN:
        return PALE_GARDEN_FOLIAGE;
    case TINT_DARK_FOREST:
    case TINT_CLIMATE:
        break;
    }
    return ClimateColor(kFoliage, climate);
}
