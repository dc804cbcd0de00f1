/*
 * Turns a chunk's place in its region file into a filled record: the loader reads the chunk into
 * its scratch, a record is obtained, and StoreChunk copies the scratch into it. LoadChunk puts the
 * lookup of the place in front of this.
 */
#include "world/chunk_load.h"

#include "library_state.h"
#include "world/chunk_cache.h"
#include "world/chunk_records.h"
#include "world/region_table.h"

ChunkData *LoadChunkAt(ChunkLoader *loader, const ChunkPlace &place, int32_t x, int32_t z,
                       ChunkReadResult *result)
{
    *result = ReadChunkAt(loader, place, x, z);
    if (*result != CHUNK_READ)
        return nullptr;
    const bool caller = loader == &Library.callerLoader;
    ChunkData *chunk = nullptr;
    if (caller) {
        chunk = AcquireChunk(&loader->blockFillSlab);
    } else if ((chunk = NewChunkRecord(&loader->blockFillSlab))) {
        // A fresh record is all zero, and a renderDepth of 0 would pass for an image already
        // rendered.
        ClearChunkSections(chunk);
        chunk->renderDepth = -1;
    }
    if (chunk && StoreChunk(loader->scratch, chunk, &loader->fillSlab)) {
        chunk->regionEntry = place.entry;
        chunk->regionStamp = place.timestamp;
        return chunk;
    }
    if (caller)
        DiscardChunk(chunk);
    else
        FreeChunk(chunk);
    *result = CHUNK_UNREADABLE;
    return nullptr;
}

ChunkData *LoadChunk(const char *dir, int32_t x, int32_t z, ChunkReadResult *result)
{
    ChunkPlace place;
    *result = LocateChunk(dir, x, z, &place);
    if (*result != CHUNK_READ)
        return nullptr;
    ChunkData *chunk = LoadChunkAt(&Library.callerLoader, place, x, z, result);
    // Only a chunk that was located gets here, so an absent one is never marked.
    if (!chunk)
        MarkChunkUnreadable(x, z);
    return chunk;
}
