// The search for each column's highest block, which every render starts from.
#ifndef GELVANE_COLUMN_TOPS_H
#define GELVANE_COLUMN_TOPS_H

#include "world/chunk_data.h"
#include "world/prefetch.h"

#include <cstdint>

// Asks the memory for layer y of the chunk.
inline void PrefetchLayer(const ChunkData *chunk, int y)
{
    const uint8_t *layer = chunk->blockSections[y >> 4] + (y & 15) * CHUNK_COLUMN_COUNT;
    for (int line = 0; line < CHUNK_COLUMN_COUNT; line += 64)
        PrefetchRead(layer + line);
}

// Finds, for every column, the highest block that is not air at or below the depth and
// its id, or -1 and 0 for a column of air; heights and depth from the chunk's bottom. For
// a chunk whose ids all fit a byte (widePlanes 0).
void FindColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                    uint8_t (&topIds)[CHUNK_COLUMN_COUNT]);

// FindColumnTops for a chunk with sections of ids from 256 up.
void FindWideColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                        uint16_t (&topIds)[CHUNK_COLUMN_COUNT]);

#endif
