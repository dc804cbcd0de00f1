/*
 * Checks the header of a chunk's record, finds the compressed data behind it or in a separate
 * file, and decompresses it. The resulting NBT may lie in the record, the caller's buffer, the
 * large buffer or the external file's bytes, so it is valid only until that memory is reused or
 * freed.
 */
#include "world/chunk_payload.h"

#include "world/chunk_decompress.h"

#include <cstdlib>

namespace
{

constexpr size_t kPathSize = 512;

} // namespace

int DecodeChunkPayload(ChunkInflater *inflater, ChunkPayloadScratch *scratch, const uint8_t *record,
                       int64_t got, uint8_t *buffer, size_t capacity, const char *dir, int32_t x,
                       int32_t z, const uint8_t **nbt, size_t *size)
{
    if (got < 5)
        return 0;
    // Big-endian, counting the compression byte but not these four: a length of 10 means 9 data
    // bytes and needs got to be at least 14. A set top bit gives a negative length, refused below.
    const int64_t length = int32_t(uint32_t(record[0]) << 24 | uint32_t(record[1]) << 16 |
                                   uint32_t(record[2]) << 8 | record[3]);
    if (length < 1 || 4 + length > got)
        return 0;
    int compression = record[4];
    const uint8_t *data = record + 5;
    size_t n = size_t(length - 1);
    if (compression & CHUNK_COMPRESSION_EXTERNAL) {
        // For example 130 becomes 2, zlib.
        compression -= CHUNK_COMPRESSION_EXTERNAL;
        char path[kPathSize];
        if (!ExternalChunkPath(path, sizeof path, dir, x, z))
            return 0;
        const int64_t read = ReadExternalChunk(path, &scratch->external);
        if (read < 0)
            return 0;
        data = scratch->external.bytes;
        n = size_t(read);
    }
    if (compression < CHUNK_COMPRESSION_GZIP || compression > CHUNK_COMPRESSION_LZ4)
        return 0;
    // Nothing is written for this scheme, so no output buffer is passed; the size limit still
    // applies.
    if (compression == CHUNK_COMPRESSION_NONE)
        return DecompressChunk(inflater, compression, data, n, nullptr, LARGE_CHUNK_NBT_SIZE, nbt,
                               size);
    if (DecompressChunk(inflater, compression, data, n, buffer, capacity, nbt, size))
        return 1;
    // Most chunks fit the ordinary buffer; only a failure there pays for the large one.
    if (capacity >= LARGE_CHUNK_NBT_SIZE)
        return 0;
    if (!scratch->largeBuffer)
        scratch->largeBuffer = static_cast<uint8_t *>(malloc(LARGE_CHUNK_NBT_SIZE));
    return scratch->largeBuffer &&
           DecompressChunk(inflater, compression, data, n, scratch->largeBuffer,
                           LARGE_CHUNK_NBT_SIZE, nbt, size);
}

void FreeChunkPayloadScratch(ChunkPayloadScratch *scratch)
{
    free(scratch->largeBuffer);
    scratch->largeBuffer = nullptr;
    FreeExternalChunkBuffer(&scratch->external);
}
