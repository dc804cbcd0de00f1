// Reads one chunk from its Anvil region file into a ChunkData record.
#ifndef GELVANE_REGION_H
#define GELVANE_REGION_H

#include "world/chunk_data.h"
#include "world/chunk_inflate.h"
#include "world/nbt.h"

constexpr int REGION_SECTOR_SIZE = 4096;
constexpr int REGION_BUFFER_SIZE = 1048576;
constexpr int INFLATE_BUFFER_SIZE = 2097152;
constexpr int REGION_PATH_SIZE = 256;

// The scratch of one loading thread: each load overwrites it.
struct ChunkLoader {
    uint8_t *regionBuffer;  // a chunk's sectors as read, REGION_BUFFER_SIZE bytes
    uint8_t *inflateBuffer; // its inflated NBT, INFLATE_BUFFER_SIZE bytes
    ChunkScratch *scratch;  // the chunk as parsed, before it is stored in a record
    ChunkInflater inflater;
};

// The loader of the library's calling thread; its buffers are allocated by the first
// load that gets both and kept, with its inflaters, for the process.
extern ChunkLoader callerLoader;

// Reads chunk (x, z) of the dimension directory dir; returns a filled record with
// renderDepth -1 that the caller owns, or null when the chunk cannot be read.
ChunkData *LoadChunk(const char *dir, int32_t x, int32_t z);

// Fills the blocks, light and biomes of chunk from the region file; 1 or 0.
int ReadRegionChunk(const char *dir, int32_t x, int32_t z, ChunkData *chunk);

// Reads chunk (x, z) into the scratch of loader, which belongs to the calling thread;
// 1 or 0.
int ReadRegionChunkWith(ChunkLoader *loader, const char *dir, int32_t x, int32_t z);

// Walks a chunk's NBT from the start of its root tag into chunk; 1 or 0.
int ParseChunk(NbtReader r, ChunkData *chunk);

// Walks a chunk's NBT from the start of its root tag into scratch; 1 or 0.
int ParseChunkInto(NbtReader r, ChunkScratch *scratch);

#endif
