#include "world/chunk_data.h"

#include "render/block_kinds.h"
#include "world/chunk_records.h"
#include "world/pool_slabs.h"

#include <array>
#include <cstdlib>
#include <cstring>

uint8_t EmptySection[SECTION_BLOCKS] = {};

namespace
{

bool HoldsAnything(SectionArray array)
{
    return array.length > 0 && memcmp(array.bytes, EmptySection, size_t(array.length)) != 0;
}

// Whether the blocks of a section, SECTION_BLOCKS ids, hold one whose data value selects
// its kind.
bool HoldsKinds(SectionArray blocks)
{
    static const std::array<uint8_t, 256> selects = [] {
        std::array<uint8_t, 256> out{};
        for (int id = 0; id < 256; id++)
            out[size_t(id)] = (BlockKindBits(id) & KIND_VARIANTS) != 0;
        return out;
    }();
    for (int32_t i = 0; i < blocks.length; i++)
        if (selects[blocks.bytes[i]])
            return true;
    return false;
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
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        chunk->dataSections[s] = EmptySection;
    }
}

// A section of air or of light 0 throughout is left to EmptySection, so that a record
// costs its header and the sections that matter.
int StoreChunk(const ChunkScratch *scratch, ChunkData *chunk, PoolSlab **fill)
{
    bool keepBlocks[CHUNK_SECTION_COUNT];
    bool keepLight[CHUNK_SECTION_COUNT];
    bool keepData[CHUNK_SECTION_COUNT];
    uint32_t size = 0;
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        keepBlocks[s] = HoldsAnything(scratch->blocks[s]);
        keepLight[s] = HoldsAnything(scratch->blockLight[s]);
        keepData[s] =
            keepBlocks[s] && HoldsAnything(scratch->data[s]) && HoldsKinds(scratch->blocks[s]);
        size += (keepBlocks[s] ? SECTION_BLOCKS : 0) + (keepLight[s] ? SECTION_LIGHT : 0) +
                (keepData[s] ? SECTION_NIBBLES : 0);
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
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        chunk->blockSections[s] = EmptySection;
        chunk->lightSections[s] = EmptySection;
        if (keepBlocks[s]) {
            chunk->blockSections[s] = next;
            next = CopyArray(next, scratch->blocks[s], SECTION_BLOCKS);
        }
        if (keepLight[s]) {
            chunk->lightSections[s] = next;
            next = CopyArray(next, scratch->blockLight[s], SECTION_LIGHT);
        }
        chunk->dataSections[s] = EmptySection;
        if (keepData[s]) {
            chunk->dataSections[s] = next;
            next = CopyArray(next, scratch->data[s], SECTION_NIBBLES);
        }
    }
    memcpy(chunk->biomes, scratch->biomes, sizeof chunk->biomes);
    return 1;
}

void FreeChunk(ChunkData *chunk)
{
    if (!chunk)
        return;
    FreePool(chunk->poolSlab);
    FreeChunkRecord(chunk);
}
