#include "render/id_block.h"

#include "library_state.h"
#include "render/block_states.h"
#include "render/view_geometry.h"
#include "world/chunk_cache.h"

#include <cstdio>

// Retraces DrawMap's tile grid to the source column that the blit of the pixel's tile
// copied there, and names the block at which that column's last scan stopped.
const char *IdentifyBlock(int px, int py, double x, double z, int width, int height, double zoom,
                          int *outX, int *outZ, const char **outBiome)
{
    ViewGeometry g;
    if (!ComputeViewGeometry(x, z, width, height, zoom, &g))
        return "";
    if (py < 0 || px < 0)
        return "";

    const int64_t j = (g.ox + px) / g.tile;
    const int64_t i = (g.oz + py) / g.tile;
    const int64_t offX = g.ox + px - j * g.tile;
    const int64_t offZ = g.oz + py - i * g.tile;
    const int bx = int(double(offX) / zoom);
    const int bz = int(double(offZ) / zoom);
    const int64_t chunkX = g.cx + j;
    const int64_t chunkZ = g.cz + i;
    if (!ChunkInBlockRange(chunkX) || !ChunkInBlockRange(chunkZ))
        return "";

    if (outX)
        *outX = int(chunkX * 16 + bx);
    if (outZ)
        *outZ = int(chunkZ * 16 + bz);
    if (outBiome)
        *outBiome = "Unknown Biome";

    const ChunkData *chunk = FindChunk(int32_t(chunkX), int32_t(chunkZ));
    if (!chunk)
        return "Unknown";
    const int column = bz * 16 + bx;
    const int stop = chunk->heightMap[column];
    const int h = stop - chunk->bottomY; // in the chunk's own sections
    const uint8_t *section = stop == HEIGHT_NONE ? nullptr : chunk->blockSections[h >> 4];
    int biome = chunk->biomes[column];
    // The biome of a chunk whose biomes vary with height is the named block's.
    if (section && chunk->biomeCells)
        biome = ChunkBiomeCells(chunk, h >> 4)[(h & 15) / 4 * 16 + bz / 4 * 4 + bx / 4];
    // Chunks of 1.13 on are named as the game of their time names them ("Dark Forest", not
    // "Roofed Forest"), and have biomes that older ones lack.
    const char *later = chunk->namedBlocks ? ModernBiomeName(biome) : nullptr;
    if (outBiome && later)
        *outBiome = later;
    else if (outBiome && biome < BIOME_COUNT)
        *outBiome = BiomeNames[biome];
    if (!section)
        return "Empty";
    const int index = h * CHUNK_COLUMN_COUNT + column;
    const int id = ChunkBlock(chunk, index);
    // A block of a chunk of named blocks is named by the game's display name of its block;
    // one of a row from 256 on by its row, which has one block.
    const char *display = chunk->blockNames && id < NARROW_ID_LIMIT
                              ? chunk->blockNames[ChunkNameIndex(chunk, index)]
                              : nullptr;
    if (display)
        return display;
    const char *name = Library.palette.blockTable[id].name;
    if (name)
        return name;
    // A mod block that the world's registry leaves unnamed is still itself, never its low
    // byte's block.
    if (id >= NARROW_ID_LIMIT && id < FIRST_MODERN_BLOCK_ID) {
        snprintf(Library.madeBlockName, sizeof Library.madeBlockName, "Block %d", id);
        return Library.madeBlockName;
    }
    return "Unknown Block";
}
