// Opens the files of a world folder for reading: level.dat and the region files. Paths
// are UTF-8, as the library's callers pass them.
#ifndef GELVANE_WORLD_FILE_H
#define GELVANE_WORLD_FILE_H

#include <zlib.h>

#include <cstddef>

// What the library puts between the parts of a path it builds. Windows takes '/' too,
// but not in a path that begins with \\?\, which reaches the file system as written:
// there only single backslashes separate the parts.
#if defined(_WIN32)
#define PATH_SEPARATOR "\\"
#else
#define PATH_SEPARATOR "/"
#endif

// Writes dir, PATH_SEPARATOR unless dir already ends in a separator, and name into out
// (size bytes); false when the whole path does not fit, so that a long path is never cut
// short into another file's.
bool JoinPath(char *out, size_t size, const char *dir, const char *name);

#if defined(_WIN32)
#include <cstdio>

// Opens path for binary reading through the wide-character calls, so that folder names
// outside the system's code page work too; a path that is not UTF-8 is opened as that
// code page reads it. Null when it cannot be opened.
FILE *OpenWorldFile(const char *path);
#else
// A descriptor open for reading on path, or -1 when it cannot be opened or is not a
// regular file: a FIFO or a device left where a world file belongs would otherwise hold
// the open, or the first read, until some other program writes to it.
int OpenRegularFile(const char *path);
#endif

// Opens the gzip file at path as the two functions above open a file; null when it
// cannot be opened.
gzFile OpenWorldGzip(const char *path);

#endif
