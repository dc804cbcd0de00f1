// Turns one loaded chunk into its 16 x 16 top view and height map.
#ifndef GELVANE_CHUNK_RENDERER_H
#define GELVANE_CHUNK_RENDERER_H

#include "world/chunk_data.h"

#include <cstdint>

constexpr int DEFAULT_LIGHT_LEVEL = 12; // light level of every block drawn without RF_LIGHTING

// Fills chunk's image and heightMap, scanning each column down from depth, which the
// chunk clamps to its own bottom and top.
// westHeights is the heightMap of chunk x - 1 at the same z, or null when that chunk is
// not available; flags is the RenderFlags word; seedSelected tints the chunk. Needs
// BuildLightPalette to have run.
void RenderChunk(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                 bool seedSelected);

// Renders column 0 of every row again against westHeights (or none): after RenderChunk
// without a neighbour, this gives the pixels RenderChunk with westHeights gives.
void RenderWestColumn(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                      bool seedSelected);

// Whether the world-seed test selects chunk (x, z) for the RF_SEED_CHUNKS tint.
bool SeedChunkTest(int32_t x, int32_t z);

// Whether a chunk (x, z) drawn with the RenderFlags word flags gets the seed tint.
bool SeedTinted(int32_t x, int32_t z, uint32_t flags);

#endif
