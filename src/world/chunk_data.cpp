#include "world/chunk_data.h"

#include "world/chunk_records.h"
#include "world/pool_slabs.h"

#include <cstdlib>
#include <cstring>

uint8_t EmptySection[SECTION_BLOCKS] = {};

namespace
{

bool HoldsAnything(SectionArray array)
{
    return array.length > 0 && memcmp(array.bytes, EmptySection, size_t(array.length)) != 0;
}

// Copies an array to dst, zero-filling it to its full size; returns the byte after it.
uint8_t *CopyArray(uint8_t *dst, SectionArray array, int32_t full)
{
    memcpy(dst, array.bytes, size_t(array.length));
    memset(dst + array.length, 0, size_t(full - array.length));
    return dst + full;
}

} // namespace

void ClearChunkSections(ChunkData *chunk)
{
    FreePool(chunk->poolSlab);
    chunk->pool = nullptr;
    chunk->poolSlab = nullptr;
    chunk->poolSize = 0;
    chunk->blockNames = nullptr;
    chunk->biomeCells = 0;
    chunk->namePlanes = 0;
    chunk->bottomY = 0;
    chunk->sectionCount = NUMERIC_SECTION_COUNT;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
    }
}

// A section of air or of light 0 throughout is left to EmptySection, so that a record
// costs its header and the sections that matter.
int StoreChunk(const ChunkScratch *scratch, ChunkData *chunk, PoolSlab **fill)
{
    const bool named = scratch->namedBlocks != 0;
    const bool cells = named && scratch->biomeCells != 0;
    const uint32_t cellsSize = cells ? SECTION_CELL_COUNT : 0;
    uint32_t namesOf[CHUNK_SECTION_COUNT];
    const uint32_t namesSize = named ? uint32_t(scratch->blockNameCount) * sizeof(char *) : 0;
    bool keepBlocks[CHUNK_SECTION_COUNT];
    bool keepLight[CHUNK_SECTION_COUNT];
    uint32_t size = namesSize;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        keepBlocks[s] = s < scratch->sectionCount && HoldsAnything(scratch->blocks[s]);
        keepLight[s] = s < scratch->sectionCount && HoldsAnything(scratch->blockLight[s]);
        namesOf[s] = !named ? 0 : scratch->namePlanes >> s & 1 ? SECTION_BLOCKS : NAME_TABLE_SIZE;
        size += (keepBlocks[s] ? SECTION_BLOCKS + namesOf[s] + cellsSize : 0) +
                (keepLight[s] ? SECTION_LIGHT : 0);
    }
    // A fresh pool even where the old one has the right size: pools are then laid down in
    // the order the cache takes them and forgets them, so that whole slabs fall free.
    ClearChunkSections(chunk);
    if (size > 0) {
        chunk->pool = NewPool(size, SLAB_POOLS, fill, &chunk->poolSlab);
        if (!chunk->pool)
            return 0;
        chunk->poolSize = size;
    }
    uint8_t *next = chunk->pool;
    if (named) {
        // Pointers first: the pool is aligned for them.
        memcpy(next, scratch->blockNames, namesSize);
        chunk->blockNames = reinterpret_cast<const char *const *>(next);
        next += namesSize;
    }
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        if (keepBlocks[s]) {
            chunk->blockSections[s] = next;
            next = CopyArray(next, scratch->blocks[s], SECTION_BLOCKS);
            if (named)
                next = static_cast<uint8_t *>(memcpy(next, scratch->names[s], namesOf[s])) +
                       namesOf[s];
            if (cells)
                next = static_cast<uint8_t *>(
                           memcpy(next, scratch->cellBiomes[s], SECTION_CELL_COUNT)) +
                       SECTION_CELL_COUNT;
        }
        if (keepLight[s]) {
            chunk->lightSections[s] = next;
            next = CopyArray(next, scratch->blockLight[s], SECTION_LIGHT);
        }
    }
    memcpy(chunk->biomes, scratch->biomes, sizeof chunk->biomes);
    chunk->bottomY = int16_t(scratch->bottomY);
    chunk->sectionCount = uint8_t(scratch->sectionCount);
    chunk->namedBlocks = scratch->namedBlocks;
    chunk->biomeCells = uint8_t(cells);
    chunk->namePlanes = named ? scratch->namePlanes : 0;
    return 1;
}

void FreeChunk(ChunkData *chunk)
{
    if (!chunk)
        return;
    FreePool(chunk->poolSlab);
    FreeChunkRecord(chunk);
}
