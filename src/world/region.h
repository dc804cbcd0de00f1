// Reads one chunk from its place in an Anvil region file into a loader's scratch.
#ifndef GELVANE_REGION_H
#define GELVANE_REGION_H

#include "world/chunk_data.h"
#include "world/chunk_inflate.h"
#include "world/nbt.h"
#include "world/world_file.h"

#include "gelvane_ext.h"

#include <cstdio>

constexpr int REGION_SECTOR_SIZE = 4096;
constexpr int REGION_BUFFER_SIZE = 1048576;
constexpr int INFLATE_BUFFER_SIZE = 2097152;

// Where a chunk's record lies: its location entry names sectors of an open region file.
struct ChunkPlace {
    RegionHandle file;   // open until the draw that located it ends
    int64_t firstSector; // from the location entry
    int32_t sectorCount;
    uint32_t entry;     // the location entry as it stands in the file
    uint32_t timestamp; // the chunk's time stamp in the file's second table
};

// The scratch of one loading thread: each load overwrites it.
struct ChunkLoader {
    uint8_t *regionBuffer;  // a chunk's sectors as read, REGION_BUFFER_SIZE bytes
    uint8_t *inflateBuffer; // its inflated NBT, INFLATE_BUFFER_SIZE bytes
    ChunkScratch *scratch;  // the chunk as parsed, before it is stored in a record
    ChunkInflater inflater;
    struct PoolSlab *fillSlab;      // the slab the loader's thread fills with pools, or null
    struct PoolSlab *blockFillSlab; // the slab it fills with record header blocks, or null
};

// What a read of one chunk found.
enum ChunkReadResult {
    CHUNK_READ,       // the chunk is in the loader's scratch
    CHUNK_ABSENT,     // no region file can be opened, or its location entry is empty
    CHUNK_UNREADABLE, // the file lists the chunk, but it cannot be read, inflated or parsed
};

// Reads chunk (x, z) from place into the scratch of loader, which belongs to the calling
// thread: CHUNK_READ, or CHUNK_UNREADABLE when the record cannot be read, inflated or parsed
// or names another chunk.
ChunkReadResult ReadChunkAt(ChunkLoader *loader, const ChunkPlace &place, int32_t x, int32_t z);

// Frees the loader's buffers and inflaters; a later load makes them again.
void FreeLoader(ChunkLoader *loader);

// Walks a chunk's NBT, read from memory, from the start of its root tag into chunk, with
// the scratch of the calling thread's loader; 1 or 0.
int ParseChunk(NbtReader r, ChunkData *chunk);

#endif
