#include "world/gzip_file.h"

#include "world/world_file.h"

#include <cstdlib>

namespace
{

constexpr int32_t FIRST_CAPACITY = 64 * 1024;
// Inflating in pieces smaller than zlib's output buffer keeps, of a damaged stream, what
// the earlier small reads of the reader kept.
constexpr int32_t READ_PIECE = 8192;

} // namespace

uint8_t *ReadGzipFile(const char *path, int32_t *size)
{
    *size = 0;
    gzFile file = OpenWorldGzip(path);
    if (!file)
        return nullptr;
    // One byte of room past the limit tells a file of exactly GZIP_FILE_MAX bytes from a
    // longer one.
    int32_t capacity = FIRST_CAPACITY;
    uint8_t *data = static_cast<uint8_t *>(malloc(size_t(capacity)));
    int32_t length = 0;
    while (data) {
        if (length == capacity) {
            if (capacity > GZIP_FILE_MAX) {
                free(data);
                data = nullptr;
                length = -1;
                break;
            }
            const int32_t grown = capacity > GZIP_FILE_MAX / 2 ? GZIP_FILE_MAX + 1 : capacity * 2;
            uint8_t *larger = static_cast<uint8_t *>(realloc(data, size_t(grown)));
            if (!larger) {
                free(data);
                data = nullptr;
                break;
            }
            data = larger;
            capacity = grown;
        }
        const int32_t room = capacity - length;
        const int got =
            gzread(file, data + length, unsigned(room < READ_PIECE ? room : READ_PIECE));
        if (got <= 0)
            break;
        length += got;
    }
    gzclose(file);
    if (data || length < 0)
        *size = length;
    return data;
}
