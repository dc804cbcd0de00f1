// Decompresses a region chunk by its compression byte: every scheme the game has
// written, for chunks stored in the region file and in a c.X.Z.mcc file beside it.
#ifndef GELVANE_CHUNK_DECOMPRESS_H
#define GELVANE_CHUNK_DECOMPRESS_H

#include "world/chunk_inflate.h"

#include <cstddef>
#include <cstdint>

enum ChunkCompression {
    CHUNK_COMPRESSION_GZIP = 1,
    CHUNK_COMPRESSION_ZLIB = 2,
    CHUNK_COMPRESSION_NONE = 3,
    CHUNK_COMPRESSION_LZ4 = 4,
};

// Added to the compression byte of a chunk too large for its region file, whose data then
// fills the file c.X.Z.mcc (chunk coordinates) in the region folder.
constexpr int CHUNK_COMPRESSION_EXTERNAL = 128;

// The most NBT a chunk of 1.13 or later may hold; block entities can take it past the
// 2 MiB that older chunks stay within.
constexpr size_t LARGE_CHUNK_NBT_SIZE = 16u << 20;

// Decompresses the n bytes at in, compressed as compression says (without the external
// flag), and points *nbt at the result and *size at its length: in out (capacity bytes)
// for the compressed schemes, at in itself for CHUNK_COMPRESSION_NONE, which must also fit
// in capacity. 1 only when the stream is whole and sound and fits; 0 for anything else,
// an unknown compression included.
int DecompressChunk(ChunkInflater *inflater, int compression, const uint8_t *in, size_t n,
                    uint8_t *out, size_t capacity, const uint8_t **nbt, size_t *size);

#endif
