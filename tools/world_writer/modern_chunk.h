// Chunk NBT and level.dat as the game writes them from 1.18 on: no Level compound, sections
// from y -64 up in the root, each with a palette of named block states whose indices are
// packed at the palette's width, and a palette of biome names, one per 4 x 4 x 4 cell.
#ifndef GELVANE_MODERN_CHUNK_H
#define GELVANE_MODERN_CHUNK_H

#include "fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture
{

constexpr int MODERN_DATA_VERSION = 2975; // 1.18.2

// A block state: "minecraft:oak_log" with its properties, written in this order.
struct BlockState {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
};

// One chunk of 1.18 on, sectionCount sections from section bottomSection up. Block i of
// section s is (y % 16) * 256 + z * 16 + x; states[0] is air, which every block starts as.
struct ModernChunk {
    ModernChunk(int bottomSection, int sectionCount);

    int bottomSection, sectionCount;
    std::vector<BlockState> states;
    std::vector<uint16_t> blocks;    // sectionCount * 4096 indices into states
    std::vector<std::string> biomes; // biome names; biomes[0] is every cell's at first
    std::vector<uint8_t> cells;      // sectionCount * 64 indices into biomes, by
                                     // (y / 4 % 4) * 16 + z / 4 * 4 + x / 4
    Bytes blockLight;                // sectionCount * 2048, nibble of block i in byte i / 2
    // Per column z * 16 + x, the y above the highest block that stops light: the sky
    // light is full from there up and none below, and the height maps say it.
    std::vector<int> lightTops;

    // The index of state in states, added when new.
    uint16_t State(const BlockState &state);
    uint8_t Biome(const std::string &name);
    int BottomY() const { return bottomSection * 16; }
    bool Inside(int y) const { return y >= BottomY() && y < BottomY() + sectionCount * 16; }
    // y is the world's height, from BottomY().
    void Set(int x, int y, int z, uint16_t state) { blocks[Index(x, y, z)] = state; }
    uint16_t At(int x, int y, int z) const { return blocks[Index(x, y, z)]; }
    void SetCell(int x, int y, int z, uint8_t biome);
    void Light(int x, int y, int z, int level);

  private:
    size_t Index(int x, int y, int z) const
    {
        return size_t(y - BottomY()) * 256 + size_t(z) * 16 + size_t(x);
    }
};

// Writes chunk (cx, cz) with DataVersion MODERN_DATA_VERSION and status: the root members
// the game writes (height maps, empty tick and block entity lists, structures), then every
// section with its block_states (data left out for a palette of one state), biomes, Y,
// BlockLight where a block is lit and SkyLight where the sky reaches.
Bytes ModernChunkNbt(int cx, int cz, const ModernChunk &chunk,
                     const std::string &status = "minecraft:full");

// A level.dat of 1.18: Data with DataVersion, Version, the spawn and the player, and the seed
// in WorldGenSettings.
Bytes ModernLevelDatNbt(const LevelInfo &info);

} // namespace fixture

#endif
