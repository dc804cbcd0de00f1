#include "world/world_file.h"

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
