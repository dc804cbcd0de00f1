// Writes chunk NBT of the palette era in code: the Level layout of 1.13 to 1.17 and the
// root layout of 1.18 on, with any palette, index width and packing, and with lengths
// that may lie.
#ifndef GELVANE_PALETTE_FIXTURE_H
#define GELVANE_PALETTE_FIXTURE_H

#include "fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace palette_fixture
{

struct State {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties; // written in this order
};

struct Section {
    int y = 0;
    std::vector<State> palette;        // empty: no block states at all
    std::vector<uint16_t> indices;     // 4096, or empty to leave the data out
    std::vector<std::string> biomes;   // root layout: the biome palette; empty for none
    std::vector<uint8_t> biomeIndices; // 64, or empty to leave the data out
    fixture::Bytes blockLight;         // written when not empty
    int bits = 0;                      // width written; 0 for the one the palette size gives
    int extraLongs = 0;                // longs added to (or, negative, dropped from) the data
};

struct Chunk {
    bool root = true;                      // the root layout of 1.18 on, else Level
    int x = 0, z = 0;                      // xPos and zPos
    int dataVersion = 3955;                // 0 leaves DataVersion out
    bool dataVersionAfterLevel = true;     // where a Level layout chunk puts it
    std::string status = "minecraft:full"; // empty leaves Status out
    bool hasYPos = true;
    int yPos = -4;
    std::vector<Section> sections;
    std::vector<int32_t> biomeIds; // Level layout Biomes, written when not empty
};

// The bits per index that the game writes for a palette of n block states or biomes.
int StateBits(size_t n);
int BiomeBits(size_t n);

// Packs indices of bits each into longs, index i at bit i * bits when spanning, else
// at bit (i % k) * bits of long i / k with k = 64 / bits.
std::vector<int64_t> PackIndices(const std::vector<uint16_t> &indices, int bits, bool spanning);

fixture::Bytes ChunkNbt(const Chunk &chunk);

} // namespace palette_fixture

#endif
