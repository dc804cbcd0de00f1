// Loads a chunk as DrawMap's walk does on the calling thread, for tests that look at the
// record itself.
#ifndef GELVANE_CALLER_LOAD_H
#define GELVANE_CALLER_LOAD_H

#include "library_state.h"
#include "world/chunk_load.h"

// The record of chunk (x, z) of the dimension directory dir, owned by the caller, or null;
// *result, when given, tells what the read found.
inline ChunkData *LoadOnCaller(const char *dir, int32_t x, int32_t z,
                               ChunkReadResult *result = nullptr)
{
    ChunkReadResult found;
    return LoadChunk(dir, x, z, result ? result : &found);
}

#endif
