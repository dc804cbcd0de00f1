/*
 * Decompresses one zlib or gzip stream in a single call into a buffer of fixed size. The two entry
 * points differ only in the flag they pass to Inflate, which takes libdeflate when it is built in
 * and the knob does not ask for zlib. Each library's state is made on first use inside the
 * ChunkInflater and reused by later calls, so an inflater must start zeroed and must not serve two
 * threads at once.
 */
#include "world/chunk_inflate.h"

#include "library_state.h"

#include <cstring>

#if defined(GELVANE_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

bool HaveLibdeflate()
{
#if defined(GELVANE_HAVE_LIBDEFLATE)
    return true;
#else
    return false;
#endif
}

namespace
{

int InflateWithZlib(ChunkInflater *inflater, bool gzip, const uint8_t *in, size_t n, uint8_t *out,
                    size_t capacity, size_t *produced)
{
    if (!inflater->streamReady) {
        // Zeroed allocator fields make zlib use its default allocators.
        memset(&inflater->stream, 0, sizeof inflater->stream);
        inflater->streamReady = inflateInit(&inflater->stream) == Z_OK;
        if (!inflater->streamReady)
            return 0;
    }
    // zlib counts its input and output in uInt, so a larger size would be cut short by the casts
    // below.
    if (n > UINT32_MAX || capacity > UINT32_MAX)
        return 0;
    z_stream &z = inflater->stream;
    // Window bits above 16 make zlib read a gzip wrapper instead of a zlib one.
    if (inflateReset2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = uInt(n);
    z.next_out = out;
    z.avail_out = uInt(capacity);
    // Z_FINISH expects the whole stream in this one call, so a truncated stream or a full out ends
    // in another code. With a capacity of 100 and 30 left in avail_out, 70 bytes were produced.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END)
        return 0;
    *produced = capacity - z.avail_out;
    return 1;
}

int Inflate(ChunkInflater *inflater, bool gzip, const uint8_t *in, size_t n, uint8_t *out,
            size_t capacity, size_t *produced)
{
#if defined(GELVANE_HAVE_LIBDEFLATE)
    if (!Library.knobs.inflateWithZlib) {
        if (!inflater->decompressor)
            inflater->decompressor = libdeflate_alloc_decompressor();
        if (!inflater->decompressor)
            return 0;
        // Passing the consumed count lets data follow the stream, as zlib allows.
        size_t consumed = 0;
        libdeflate_decompressor *d = static_cast<libdeflate_decompressor *>(inflater->decompressor);
        const libdeflate_result result =
            gzip ? libdeflate_gzip_decompress_ex(d, in, n, out, capacity, &consumed, produced)
                 : libdeflate_zlib_decompress_ex(d, in, n, out, capacity, &consumed, produced);
        return result == LIBDEFLATE_SUCCESS;
    }
#endif
    return InflateWithZlib(inflater, gzip, in, n, out, capacity, produced);
}

} // namespace

int InflateChunk(ChunkInflater *inflater, const uint8_t *in, size_t n, uint8_t *out,
                 size_t capacity, size_t *produced)
{
    return Inflate(inflater, false, in, n, out, capacity, produced);
}

int InflateGzipChunk(ChunkInflater *inflater, const uint8_t *in, size_t n, uint8_t *out,
                     size_t capacity, size_t *produced)
{
    return Inflate(inflater, true, in, n, out, capacity, produced);
}

void FreeInflater(ChunkInflater *inflater)
{
    if (inflater->streamReady)
        inflateEnd(&inflater->stream);
    // Clearing the flag makes the next use initialise the stream again.
    inflater->streamReady = 0;
#if defined(GELVANE_HAVE_LIBDEFLATE)
    // Does nothing for null, as when zlib did all the work.
    libdeflate_free_decompressor(static_cast<libdeflate_decompressor *>(inflater->decompressor));
#endif
    inflater->decompressor = nullptr;
}
