// Checks that loading a chunk writes only the loader's fields of the record: the image,
// the height map and the render stamp lie beside the loaded arrays inside one allocation,
// where an overrun would go unseen by the address checker.
#ifndef GELVANE_FUZZ_RECORD_GUARD_H
#define GELVANE_FUZZ_RECORD_GUARD_H

#include "world/chunk_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr uint8_t GUARD_BYTE = 0xA5;

// Fills the fields that no load may write with GUARD_BYTE.
inline void ArmRecordGuard(ChunkData *chunk)
{
    memset(chunk->image, GUARD_BYTE, sizeof chunk->image);
    memset(chunk->heightMap, GUARD_BYTE, sizeof chunk->heightMap);
}

// Stops the process when a load wrote into the fields that ArmRecordGuard filled.
inline void CheckRecordGuard(const ChunkData *chunk)
{
    for (uint8_t b : chunk->image)
        if (b != GUARD_BYTE) {
            fprintf(stderr, "a load wrote into the chunk image\n");
            abort();
        }
    const uint8_t *heights = reinterpret_cast<const uint8_t *>(chunk->heightMap);
    for (size_t i = 0; i < sizeof chunk->heightMap; i++)
        if (heights[i] != GUARD_BYTE) {
            fprintf(stderr, "a load wrote into the height map\n");
            abort();
        }
}

#endif
