// Reads one chunk from its Anvil or McRegion region file into a loader's scratch.
#ifndef GELVANE_REGION_H
#define GELVANE_REGION_H

#include "world/chunk_data.h"
#include "world/chunk_inflate.h"
#include "world/chunk_payload.h"
#include "world/nbt.h"
#include "world/palette_chunk.h"
#include "world/region_format.h"

#include "gelvane_ext.h"

#include <cstdio>

constexpr int REGION_SECTOR_SIZE = 4096;
constexpr int REGION_BUFFER_SIZE = 1048576;
constexpr int INFLATE_BUFFER_SIZE = 2097152;

// The region file a loader read last, kept open for the chunks after it, which the
// walk of a grid mostly takes from the same file.
struct RegionFile {
#if defined(_WIN32)
    FILE *file;
#else
    int fd;
#endif
    int isOpen;                            // 1 while the file is held
    char path[GV_PATH_MAX + 1];            // its path, as built from the directory and region
    size_t dirLength;                      // the length of the directory that begins path
    int32_t regionX, regionZ;              // the region's coordinates in path
    RegionFormat format;                   // the kind of file path names
    uint8_t locations[REGION_SECTOR_SIZE]; // its location table, read when it was opened
    int32_t locationsLength; // bytes of the table the file held; entries past them are absent
};

// The scratch of one loading thread: each load overwrites it.
struct ChunkLoader {
    uint8_t *regionBuffer;  // a chunk's sectors as read, REGION_BUFFER_SIZE bytes
    uint8_t *inflateBuffer; // its inflated NBT, INFLATE_BUFFER_SIZE bytes
    ChunkScratch *scratch;  // the chunk as parsed, before it is stored in a record
    ChunkInflater inflater;
    ChunkPayloadScratch payload; // for chunks larger than inflateBuffer or in .mcc files
    PaletteChunk *palette;       // the last chunk of named blocks walked, or null until one
    RegionFile region;
    struct PoolSlab *fillSlab;      // the slab the loader's thread fills with pools, or null
    struct PoolSlab *blockFillSlab; // the slab it fills with record header blocks, or null
};

// What a read of one chunk found.
enum ChunkReadResult {
    CHUNK_READ,       // the chunk is in the loader's scratch
    CHUNK_ABSENT,     // no region file can be opened, its location entry is empty, or the game
                      // has not finished generating the chunk
    CHUNK_UNREADABLE, // the file lists the chunk, but it cannot be read, inflated or parsed
};

// Reads chunk (x, z) of the dimension directory dir into the scratch of loader, which
// belongs to the calling thread. The region file stays open in the loader until
// ReleaseRegionFile.
ChunkReadResult ReadRegionChunk(ChunkLoader *loader, const char *dir, int32_t x, int32_t z);

// Closes the region file that loader holds, if any: at the end of each walk, so that no
// file stays open between calls and a file the game replaces is opened afresh.
void ReleaseRegionFile(ChunkLoader *loader);

// Frees the loader's buffers and inflaters and closes its file; a later load makes them
// again.
void FreeLoader(ChunkLoader *loader);

// Walks a chunk's NBT, read from memory, from the start of its root tag into chunk, with
// the scratch of the calling thread's loader; 1 or 0.
int ParseChunk(NbtReader r, ChunkData *chunk);

#endif
