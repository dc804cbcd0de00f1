#include "world/chunk_decompress.h"

#include "library_state.h"
#include "world/lz4_block_stream.h"

#include <cstring>
#include <zlib.h>

#if defined(GELVANE_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

namespace
{

// Inflates one gzip member with a stream of its own: the game writes gzip chunks only when
// told to, so a stream per chunk costs nothing that matters.
int InflateGzipWithZlib(const uint8_t *in, size_t n, uint8_t *out, size_t capacity,
                        size_t *produced)
{
    if (n > UINT32_MAX || capacity > UINT32_MAX)
        return 0;
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = uInt(n);
    z.next_out = out;
    z.avail_out = uInt(capacity);
    const int result = inflate(&z, Z_FINISH);
    *produced = capacity - z.avail_out;
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

int InflateGzip(ChunkInflater *inflater, const uint8_t *in, size_t n, uint8_t *out, size_t capacity,
                size_t *produced)
{
#if defined(GELVANE_HAVE_LIBDEFLATE)
    if (!Library.knobs.inflateWithZlib) {
        if (!inflater->decompressor)
            inflater->decompressor = libdeflate_alloc_decompressor();
        if (!inflater->decompressor)
            return 0;
        size_t consumed = 0;
        return libdeflate_gzip_decompress_ex(
                   static_cast<libdeflate_decompressor *>(inflater->decompressor), in, n, out,
                   capacity, &consumed, produced) == LIBDEFLATE_SUCCESS;
    }
#else
    (void)inflater;
#endif
    return InflateGzipWithZlib(in, n, out, capacity, produced);
}

} // namespace

int DecompressChunk(ChunkInflater *inflater, int compression, const uint8_t *in, size_t n,
                    uint8_t *out, size_t capacity, const uint8_t **nbt, size_t *size)
{
    size_t produced = 0;
    int ok = 0;
    switch (compression) {
    case CHUNK_COMPRESSION_GZIP:
        ok = InflateGzip(inflater, in, n, out, capacity, &produced);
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
    if (!ok)
        return 0;
    *nbt = out;
    *size = produced;
    return 1;
}
