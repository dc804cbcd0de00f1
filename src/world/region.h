// Reads one chunk from its Anvil region file into a ChunkData record.
#ifndef GELVANE_REGION_H
#define GELVANE_REGION_H

#include "world/chunk_data.h"
#include "world/nbt.h"

constexpr int REGION_SECTOR_SIZE = 4096;
constexpr int REGION_BUFFER_SIZE = 1048576;
constexpr int INFLATE_BUFFER_SIZE = 2097152;
constexpr int REGION_PATH_SIZE = 256;

// A chunk's sectors as read from its region file; allocated by the first load that
// succeeds in getting both scratch buffers, overwritten by each load, kept for the process.
extern uint8_t *regionBuffer;
// The inflated NBT of the chunk being loaded; allocated and kept with regionBuffer.
extern uint8_t *inflateBuffer;
// The inflate stream of every load, reset before each chunk; initialised by the first load
// that reaches inflation, kept for the process.
extern z_stream chunkStream;
// 1 once chunkStream has been initialised; set by the load that initialised it.
extern int chunkStreamReady;

// Reads chunk (x, z) of the dimension directory dir; returns a filled record with
// renderDepth -1 that the caller owns, or null when the chunk cannot be read.
ChunkData *LoadChunk(const char *dir, int32_t x, int32_t z);

// Fills blocks, blockLight and biomes of chunk from the region file; 1 or 0.
int ReadRegionChunk(const char *dir, int32_t x, int32_t z, ChunkData *chunk);

// Walks a chunk's NBT from the start of its root tag into chunk; 1 or 0.
int ParseChunk(NbtReader r, ChunkData *chunk);

#endif
