/*
 * Routes a chunk's bytes to the decoder its compression number selects, and hands back a pointer
 * and a length so that callers read decoded and uncompressed data alike.
 */
#include "world/chunk_decompress.h"

#include "world/lz4_block_stream.h"

int DecompressChunk(ChunkInflater *inflater, int compression, const uint8_t *in, size_t n,
                    uint8_t *out, size_t capacity, const uint8_t **nbt, size_t *size)
{
    size_t produced = 0;
    int ok = 0;
    switch (compression) {
    case CHUNK_COMPRESSION_GZIP:
        ok = InflateGzipChunk(inflater, in, n, out, capacity, &produced);
        break;
    case CHUNK_COMPRESSION_ZLIB:
        ok = InflateChunk(inflater, in, n, out, capacity, &produced);
        break;
    case CHUNK_COMPRESSION_NONE:
        if (n > capacity)
            return 0;
        *nbt = in;
        *size = n;
        return 1;
    case CHUNK_COMPRESSION_LZ4:
        ok = DecodeLz4BlockStream(in, n, out, capacity, &produced);
        break;
    default:
        return 0;
    }
    // A decoder that fails may already have written part of out, so *nbt and *size stay untouched.
    if (!ok)
        return 0;
    *nbt = out;
    *size = produced;
    return 1;
}
