#include "world/world_file.h"

#include <cstdio>
#include <cstring>

bool JoinPath(char *out, size_t size, const char *dir, const char *name)
{
    const size_t dirLength = strlen(dir);
    const char last = dirLength > 0 ? dir[dirLength - 1] : '\0';
#if defined(_WIN32)
    const bool separated = last == '\\' || last == '/';
#else
    const bool separated = last == '/';
#endif
    const int length = snprintf(out, size, "%s%s%s", dir, separated ? "" : PATH_SEPARATOR, name);
    return length >= 0 && size_t(length) < size;
}

#if defined(_WIN32)

#include <windows.h>

#include <cstdio>

namespace
{

constexpr int WIDE_PATH_SIZE = 1024;

// The UTF-16 form of a UTF-8 path into wide; 0 when path is not UTF-8 or does not fit.
int WidePath(const char *path, wchar_t *wide)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, WIDE_PATH_SIZE);
}

int64_t Combine(DWORD high, DWORD low)
{
    return int64_t(uint64_t(high) << 32 | low);
}

// A handle without access rights, shared every way, asks the file or folder for its state
// and never stands in the way of a program that writes, replaces or deletes it; a folder
// opens only with backup semantics.
FileStamp StampPath(const char *path, bool folder)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD attributes = folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    wchar_t wide[WIDE_PATH_SIZE];
    HANDLE file = WidePath(path, wide) > 0
                      ? CreateFileW(wide, 0, share, nullptr, OPEN_EXISTING, attributes, nullptr)
                      : CreateFileA(path, 0, share, nullptr, OPEN_EXISTING, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(file, &info);
    const bool disk = folder || GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    if (!known || !disk || ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder)
        return {};
    return {true, Combine(info.nFileSizeHigh, info.nFileSizeLow),
            Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
            info.dwVolumeSerialNumber, uint64_t(Combine(info.nFileIndexHigh, info.nFileIndexLow))};
}

} // namespace

FileStamp StampWorldFile(const char *path)
{
    return StampPath(path, false);
}

FileStamp StampWorldFolder(const char *path)
{
    return StampPath(path, true);
}

int64_t FileClockNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Combine(now.dwHighDateTime, now.dwLowDateTime);
}

// Sharing for reading, writing and deleting: a world the game plays stays its to change.
bool OpenRegionHandle(const char *path, RegionHandle *handle)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    wchar_t wide[WIDE_PATH_SIZE];
    HANDLE h = WidePath(path, wide) > 0
                   ? CreateFileW(wide, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)
                   : CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return false;
    }
    *handle = h;
    return true;
}

void CloseRegionHandle(RegionHandle handle)
{
    CloseHandle(handle);
}

// An offset in the OVERLAPPED of a synchronous handle reads there without moving a shared
// file position, so threads do not disturb each other.
int64_t ReadRegionAt(RegionHandle handle, int64_t offset, uint8_t *dst, size_t n)
{
    if (offset < 0)
        return -1;
    size_t got = 0;
    while (got < n) {
        const uint64_t at = uint64_t(offset) + got;
        OVERLAPPED place = {};
        place.Offset = DWORD(at);
        place.OffsetHigh = DWORD(at >> 32);
        const size_t left = n - got;
        const DWORD ask = left > 0x40000000u ? 0x40000000u : DWORD(left);
        DWORD read = 0;
        if (!ReadFile(handle, dst + got, ask, &read, &place))
            return GetLastError() == ERROR_HANDLE_EOF ? int64_t(got) : -1;
        if (read == 0)
            break;
        got += read;
    }
    return int64_t(got);
}

gzFile OpenWorldGzip(const char *path)
{
    wchar_t wide[WIDE_PATH_SIZE];
    if (WidePath(path, wide) > 0)
        return gzopen_w(wide, "rb");
    return gzopen(path, "rb");
}

#else

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{

FileStamp StampOf(const struct stat &st)
{
#if defined(__APPLE__)
    const int64_t modified = int64_t(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    const int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    return {true, int64_t(st.st_size), modified, uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

} // namespace

FileStamp StampWorldFile(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return StampOf(st);
}

FileStamp StampWorldFolder(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return StampOf(st);
}

int64_t FileClockNow()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int OpenRegularFile(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    // Reads of a regular file never block in the first place; the flag goes so that the
    // descriptor behaves as an ordinary one for whatever reads it.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool OpenRegionHandle(const char *path, RegionHandle *handle)
{
    *handle = OpenRegularFile(path);
    return *handle >= 0;
}

void CloseRegionHandle(RegionHandle handle)
{
    close(handle);
}

int64_t ReadRegionAt(RegionHandle handle, int64_t offset, uint8_t *dst, size_t n)
{
    if (offset < 0 || off_t(offset) != offset)
        return -1;
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(handle, dst + got, n - got, off_t(offset) + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += size_t(r);
    }
    return int64_t(got);
}

gzFile OpenWorldGzip(const char *path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return nullptr;
    gzFile file = gzdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

#endif
