#include "world/gzip_file.h"

#include "world/world_file.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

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
    if (data)
        *size = length;
    return data;
}

#if defined(_WIN32)

int ReadFileStamp(const char *path, FileStamp *stamp)
{
    *stamp = FileStamp{};
    // A handle that reads nothing, shared every way, so that the stamp never stands in the
    // way of the game writing or renaming the file; its file index tells a file replaced
    // by a rename from the one before.
    wchar_t wide[1024];
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 1024) > 0
                      ? CreateFileW(wide, 0, share, nullptr, OPEN_EXISTING, 0, nullptr)
                      : CreateFileA(path, 0, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL read = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    stamp->size = int64_t(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    stamp->modified = int64_t(uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 |
                              info.ftLastWriteTime.dwLowDateTime);
    stamp->device = info.dwVolumeSerialNumber;
    stamp->inode = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return 1;
}

#else

int ReadFileStamp(const char *path, FileStamp *stamp)
{
    *stamp = FileStamp{};
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    stamp->size = int64_t(st.st_size);
#if defined(__APPLE__)
    stamp->modified = int64_t(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    stamp->modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    stamp->device = uint64_t(st.st_dev);
    stamp->inode = uint64_t(st.st_ino);
    return 1;
}

#endif
