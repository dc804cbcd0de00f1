// The sample overworld: a height field with sea, rivers and beaches, biomes by
// temperature and rainfall, caves at several depths, lava, trees, and a small
// settlement at the spawn point.
#ifndef GELVANE_SAMPLE_OVERWORLD_H
#define GELVANE_SAMPLE_OVERWORLD_H

#include "fixture.h"

#include <cstdint>

namespace sample
{

constexpr int SEA_LEVEL = 62; // y of the top water block of seas and rivers

// What every chunk of one overworld shares: its seed and where the spawn settlement lies.
struct Overworld {
    uint64_t seed;
    int spawnX, spawnZ; // the spawn column, at the settlement's centre
    int plazaY;         // y of the settlement's ground
};

// Picks the spawn on dry land near (0, 0) and levels the settlement around it.
Overworld MakeOverworld(uint64_t seed);

// One column of terrain before caves, trees and buildings.
struct Column {
    int height;    // y of the top ground block
    uint8_t biome; // biome id
    bool lavaLake; // the top blocks are a lava pool
};

Column OverworldColumn(const Overworld &world, int x, int z);

// Fills chunk (cx, cz) with blocks and biomes; block light is left to the caller.
void GenerateOverworldChunk(const Overworld &world, int cx, int cz, fixture::ChunkContent &chunk);

} // namespace sample

#endif
