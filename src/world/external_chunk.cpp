#include "world/external_chunk.h"

#include "world/world_file.h"

#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32)
#include <cerrno>
#include <unistd.h>
#endif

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

#if defined(_WIN32)
struct OpenFile {
    FILE *file;
};
bool Open(OpenFile *f, const char *path)
{
    f->file = OpenWorldFile(path);
    return f->file != nullptr;
}
// The count read, 0 at the end of the file, -1 for an error.
int64_t Read(OpenFile *f, uint8_t *dst, size_t n)
{
    const size_t got = fread(dst, 1, n, f->file);
    return ferror(f->file) ? -1 : int64_t(got);
}
void Close(OpenFile *f)
{
    fclose(f->file);
}
#else
struct OpenFile {
    int fd;
};
bool Open(OpenFile *f, const char *path)
{
    f->fd = OpenRegularFile(path);
    return f->fd >= 0;
}
int64_t Read(OpenFile *f, uint8_t *dst, size_t n)
{
    for (;;) {
        const ssize_t got = read(f->fd, dst, n);
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 ? -1 : int64_t(got);
    }
}
void Close(OpenFile *f)
{
    close(f->fd);
}
#endif

} // namespace

int ExternalChunkPath(char *path, size_t size, const char *dir, int32_t x, int32_t z)
{
    const int length = snprintf(path, size, "%s/region/c.%d.%d.mcc", dir, int(x), int(z));
    return length >= 0 && size_t(length) < size;
}

int64_t ReadExternalChunk(const char *path, ExternalChunkBuffer *buffer)
{
    OpenFile file;
    if (!Open(&file, path))
        return -1;
    size_t have = 0;
    for (;;) {
        // One byte of room past the bound tells a file that is too large.
        if (have == buffer->capacity && !Reserve(buffer, have + 1)) {
            Close(&file);
            return -1;
        }
        const int64_t got = Read(&file, buffer->bytes + have, buffer->capacity - have);
        if (got < 0) {
            Close(&file);
            return -1;
        }
        if (got == 0)
            break;
        have += size_t(got);
        if (have > EXTERNAL_CHUNK_MAX_SIZE) {
            Close(&file);
            return -1;
        }
    }
    Close(&file);
    return int64_t(have);
}

void FreeExternalChunkBuffer(ExternalChunkBuffer *buffer)
{
    free(buffer->bytes);
    buffer->bytes = nullptr;
    buffer->capacity = 0;
}
