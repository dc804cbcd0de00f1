#include "world/chunk_load.h"

#include "library_state.h"
#include "world/chunk_cache.h"
#include "world/chunk_records.h"

ChunkData *LoadChunk(ChunkLoader *loader, const char *dir, int32_t x, int32_t z,
                     ChunkReadResult *result)
{
    *result = ReadRegionChunk(loader, dir, x, z);
    if (*result != CHUNK_READ)
        return nullptr;
    const bool caller = loader == &Library.callerLoader;
    ChunkData *chunk = nullptr;
    if (caller) {
        chunk = AcquireChunk(&loader->blockFillSlab);
    } else if ((chunk = NewChunkRecord(&loader->blockFillSlab))) {
        ClearChunkSections(chunk);
        chunk->renderDepth = -1;
    }
    if (chunk && StoreChunk(loader->scratch, chunk, &loader->fillSlab))
        return chunk;
    if (caller)
        DiscardChunk(chunk);
    else
        FreeChunk(chunk);
    *result = CHUNK_UNREADABLE;
    return nullptr;
}
