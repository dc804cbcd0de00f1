// Reads the data of a chunk that the game stored beside its region file, in c.X.Z.mcc,
// because it did not fit in the 255 sectors a location entry can name.
#ifndef GELVANE_EXTERNAL_CHUNK_H
#define GELVANE_EXTERNAL_CHUNK_H

#include <cstddef>
#include <cstdint>

// The most bytes an external chunk file may hold; no chunk the loader accepts is larger.
constexpr size_t EXTERNAL_CHUNK_MAX_SIZE = 16u << 20;

// A buffer that grows to hold external chunk files; malloc'd, owned by one loader.
struct ExternalChunkBuffer {
    uint8_t *bytes;
    size_t capacity;
};

// Writes the path of chunk (x, z)'s external file in the dimension directory dir to path
// (size bytes); 0 when it does not fit.
int ExternalChunkPath(char *path, size_t size, const char *dir, int32_t x, int32_t z);

// Reads the whole file at path into buffer, growing it as needed, and returns the byte
// count; -1 when the file cannot be opened or read, is larger than EXTERNAL_CHUNK_MAX_SIZE
// or memory ran out (the buffer then keeps what it held).
int64_t ReadExternalChunk(const char *path, ExternalChunkBuffer *buffer);

// Frees the buffer's bytes and leaves it empty.
void FreeExternalChunkBuffer(ExternalChunkBuffer *buffer);

#endif
