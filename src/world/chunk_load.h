// The one way a chunk gets from its region file into a record, for the calling thread and
// for the loading workers alike.
#ifndef GELVANE_CHUNK_LOAD_H
#define GELVANE_CHUNK_LOAD_H

#include "world/chunk_data.h"
#include "world/region.h"

// Reads chunk (x, z) from place with loader and returns a record holding it, with
// renderDepth -1, that the caller owns; null when it cannot be read or no record can be
// had, with CHUNK_UNREADABLE in *result (else CHUNK_READ). The calling thread's loader
// takes the cache's spare record; a worker's takes a fresh one, since only the calling
// thread touches the cache.
ChunkData *LoadChunkAt(ChunkLoader *loader, const ChunkPlace &place, int32_t x, int32_t z,
                       ChunkReadResult *result);

// LoadChunkAt on the calling thread for chunk (x, z) of the dimension directory dir, found
// through the region table; *result tells CHUNK_ABSENT for a chunk its file does not list.
// A chunk that cannot be read is not tried again until its file changes.
ChunkData *LoadChunk(const char *dir, int32_t x, int32_t z, ChunkReadResult *result);

#endif
