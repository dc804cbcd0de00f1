// The per-chunk record: what the loader reads from a region file and what the
// renderer leaves behind for the next request and for block identification.
#ifndef GELVANE_CHUNK_DATA_H
#define GELVANE_CHUNK_DATA_H

#include <cstdint>

constexpr int CHUNK_BLOCK_COUNT = 65536; // 16 x 16 columns of 256 blocks
constexpr int CHUNK_COLUMN_COUNT = 256;

// One loaded chunk, allocated whole. Block (x, y, z) is at index y * 256 + z * 16 + x;
// column (x, z) is at index z * 16 + x.
struct ChunkData {
    uint8_t blocks[CHUNK_BLOCK_COUNT]; // block ids; written by the loader
    uint8_t
        blockLight[CHUNK_BLOCK_COUNT / 2]; // light of block i in byte i / 2, low nibble for even i
    uint8_t image[CHUNK_COLUMN_COUNT * 4]; // rendered top view, bytes R, G, B, A per pixel
    uint8_t heightMap[CHUNK_COLUMN_COUNT]; // y where each column's scan stopped, 255 for none
    uint8_t biomes[CHUNK_COLUMN_COUNT];    // biome id per column; written by the loader
    int32_t renderDepth;                   // depth of image; -1 until first rendered
    uint32_t renderFlags;                  // RenderFlags word of image
    uint8_t missingNeighbour;              // 1 when image was drawn without its western neighbour
    uint16_t paletteGeneration;            // palette generation of image
};

#endif
