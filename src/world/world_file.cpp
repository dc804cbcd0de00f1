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

namespace
{

constexpr int WIDE_PATH_SIZE = 1024;

// The UTF-16 form of a UTF-8 path into wide; 0 when path is not UTF-8 or does not fit.
int WidePath(const char *path, wchar_t *wide)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, WIDE_PATH_SIZE);
}

} // namespace

FILE *OpenWorldFile(const char *path)
{
    wchar_t wide[WIDE_PATH_SIZE];
    if (WidePath(path, wide) > 0)
        return _wfopen(wide, L"rb");
    return fopen(path, "rb");
}

gzFile OpenWorldGzip(const char *path)
{
    wchar_t wide[WIDE_PATH_SIZE];
    if (WidePath(path, wide) > 0)
        return gzopen_w(wide, "rb");
    return gzopen(path, "rb");
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
