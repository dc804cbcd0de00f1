// Inflates a region chunk's zlib or gzip data in one call, with libdeflate when the build
// has it and with zlib otherwise.
#ifndef GELVANE_CHUNK_INFLATE_H
#define GELVANE_CHUNK_INFLATE_H

#include <cstddef>
#include <cstdint>
#include <zlib.h>

// The inflaters of one loading thread; made on first use and kept for the process.
struct ChunkInflater {
    z_stream stream;    // reset before each chunk, to the zlib or the gzip wrapper
    int streamReady;    // 1 once stream has been initialised
    void *decompressor; // libdeflate's, or null until first use
};

// Whether the library was built with libdeflate.
bool HaveLibdeflate();

// Inflates one whole zlib stream of n bytes at in into out (capacity bytes), with zlib
// where the knob inflateWithZlib asks for it, and stores
// the count produced. 1 only when the stream ends, its checksum holds and its output
// fits; bytes after the stream's end are ignored. 0 for anything else.
int InflateChunk(ChunkInflater *inflater, const uint8_t *in, size_t n, uint8_t *out,
                 size_t capacity, size_t *produced);

// InflateChunk for one gzip member instead of a zlib stream.
int InflateGzipChunk(ChunkInflater *inflater, const uint8_t *in, size_t n, uint8_t *out,
                     size_t capacity, size_t *produced);

// Frees what the inflaters hold; they are made again on next use.
void FreeInflater(ChunkInflater *inflater);

#endif
