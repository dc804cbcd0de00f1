// Turns a chunk's record in a region file (the 4-byte length, the compression byte and
// the data, or a pointer to the c.X.Z.mcc file beside it) into the chunk's NBT.
#ifndef GELVANE_CHUNK_PAYLOAD_H
#define GELVANE_CHUNK_PAYLOAD_H

#include "world/chunk_inflate.h"
#include "world/external_chunk.h"

#include <cstddef>
#include <cstdint>

// What one loader keeps for the chunks that do not fit its ordinary buffers; both are
// made on first need and kept, and both are empty for a world that never needs them.
struct ChunkPayloadScratch {
    uint8_t *largeBuffer;         // LARGE_CHUNK_NBT_SIZE bytes for NBT beyond the inflate buffer
    ExternalChunkBuffer external; // the last external chunk file read
};

// Decodes the record of chunk (x, z) of the dimension directory dir: got bytes at record
// as read from the chunk's first sector on. The NBT goes to buffer (capacity bytes) and,
// when it needs more room, to the scratch's large buffer, up to LARGE_CHUNK_NBT_SIZE; an
// uncompressed chunk is used where it lies. 1 with *nbt and *size set, or 0 when the
// length does not fit in what was read, the compression is unknown, the external file
// cannot be read or the data does not decompress.
int DecodeChunkPayload(ChunkInflater *inflater, ChunkPayloadScratch *scratch, const uint8_t *record,
                       int64_t got, uint8_t *buffer, size_t capacity, const char *dir, int32_t x,
                       int32_t z, const uint8_t **nbt, size_t *size);

// Frees what the scratch holds.
void FreeChunkPayloadScratch(ChunkPayloadScratch *scratch);

#endif
