#include "world/external_chunk.h"

#include "world/world_file.h"

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr size_t kFirstCapacity = 1u << 20;

// Makes the buffer hold at least want bytes; 0 when memory ran out.
int Reserve(ExternalChunkBuffer *buffer, size_t want)
{
    if (buffer->capacity >= want)
        return 1;
    size_t capacity = buffer->capacity ? buffer->capacity : kFirstCapacity;
    while (capacity < want)
        capacity *= 2;
    // The bound and the one byte that tells a larger file are all a buffer ever needs.
    if (capacity > EXTERNAL_CHUNK_MAX_SIZE + 1 && want <= EXTERNAL_CHUNK_MAX_SIZE + 1)
        capacity = EXTERNAL_CHUNK_MAX_SIZE + 1;
    void *grown = realloc(buffer->bytes, capacity);
    if (!grown)
        return 0;
    buffer->bytes = static_cast<uint8_t *>(grown);
    buffer->capacity = capacity;
    return 1;
}

} // namespace

int ExternalChunkPath(char *path, size_t size, const char *dir, int32_t x, int32_t z)
{
    char name[48];
    snprintf(name, sizeof name, "region" PATH_SEPARATOR "c.%d.%d.mcc", int(x), int(z));
    return JoinPath(path, size, dir, name);
}

int64_t ReadExternalChunk(const char *path, ExternalChunkBuffer *buffer)
{
    RegionHandle file;
    if (!OpenRegionHandle(path, &file))
        return -1;
    size_t have = 0;
    for (;;) {
        // One byte of room past the bound tells a file that is too large.
        if (have == buffer->capacity && !Reserve(buffer, have + 1)) {
            CloseRegionHandle(file);
            return -1;
        }
        const int64_t got =
            ReadRegionAt(file, int64_t(have), buffer->bytes + have, buffer->capacity - have);
        if (got < 0) {
            CloseRegionHandle(file);
            return -1;
        }
        if (got == 0)
            break;
        have += size_t(got);
        if (have > EXTERNAL_CHUNK_MAX_SIZE) {
            CloseRegionHandle(file);
            return -1;
        }
    }
    CloseRegionHandle(file);
    return int64_t(have);
}

void FreeExternalChunkBuffer(ExternalChunkBuffer *buffer)
{
    free(buffer->bytes);
    buffer->bytes = nullptr;
    buffer->capacity = 0;
}
