#include "world/chunk_data.h"

#include "world/chunk_records.h"

#include <cstdlib>
#include <cstring>

uint8_t EmptySection[SECTION_BLOCKS] = {};

namespace
{

bool HoldsAnything(const uint8_t *bytes, size_t n)
{
    return memcmp(bytes, EmptySection, n) != 0;
}

} // namespace

void ClearChunkSections(ChunkData *chunk)
{
    free(chunk->pool);
    chunk->pool = nullptr;
    chunk->poolSize = 0;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
    }
}

// Only sections the chunk listed can hold anything; of those, a section of air or of
// light 0 throughout is left to EmptySection, so that a record costs its header and the
// sections that matter.
int StoreChunk(const ChunkScratch *scratch, ChunkData *chunk)
{
    bool keepBlocks[CHUNK_SECTION_COUNT];
    bool keepLight[CHUNK_SECTION_COUNT];
    uint32_t size = 0;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        const bool written = (scratch->writtenSections >> s) & 1;
        keepBlocks[s] =
            written && HoldsAnything(scratch->blocks + s * SECTION_BLOCKS, SECTION_BLOCKS);
        keepLight[s] =
            written && HoldsAnything(scratch->blockLight + s * SECTION_LIGHT, SECTION_LIGHT);
        size += (keepBlocks[s] ? SECTION_BLOCKS : 0) + (keepLight[s] ? SECTION_LIGHT : 0);
    }
    if (size != chunk->poolSize) {
        if (size == 0) {
            ClearChunkSections(chunk);
        } else {
            uint8_t *pool = static_cast<uint8_t *>(realloc(chunk->pool, size));
            if (!pool) {
                ClearChunkSections(chunk);
                return 0;
            }
            chunk->pool = pool;
            chunk->poolSize = size;
        }
    }
    uint8_t *next = chunk->pool;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        if (keepBlocks[s]) {
            memcpy(next, scratch->blocks + s * SECTION_BLOCKS, SECTION_BLOCKS);
            chunk->blockSections[s] = next;
            next += SECTION_BLOCKS;
        }
        if (keepLight[s]) {
            memcpy(next, scratch->blockLight + s * SECTION_LIGHT, SECTION_LIGHT);
            chunk->lightSections[s] = next;
            next += SECTION_LIGHT;
        }
    }
    memcpy(chunk->biomes, scratch->biomes, sizeof chunk->biomes);
    return 1;
}

void FreeChunk(ChunkData *chunk)
{
    if (!chunk)
        return;
    free(chunk->pool);
    FreeChunkRecord(chunk);
}
