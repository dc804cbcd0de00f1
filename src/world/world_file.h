// Opens the files of a world folder for reading: level.dat and the region files. Paths
// are UTF-8, as the library's callers pass them.
#ifndef GELVANE_WORLD_FILE_H
#define GELVANE_WORLD_FILE_H

#include <cstddef>
#include <cstdint>
#include <zlib.h>

// An open region file, read at offsets by any thread at once.
#if defined(_WIN32)
typedef void *RegionHandle; // a HANDLE
#else
typedef int RegionHandle; // a descriptor
#endif

// What one look at a file's path found: whether a regular file is there, and what tells
// a changed or replaced file from the one seen before.
struct FileStamp {
    bool exists;
    int64_t size;
    int64_t modified; // in the system's finest unit
    int64_t identity; // the file's number on its volume where the system gives one, else 0
};

// Looks at the file at path without opening it.
FileStamp StampWorldFile(const char *path);

// Opens the regular file at path for reading at offsets, shared so that the game can go on
// writing, replacing and deleting it; false when it cannot be opened.
bool OpenRegionHandle(const char *path, RegionHandle *handle);
void CloseRegionHandle(RegionHandle handle);

// Reads up to n bytes at the absolute offset into dst; the count that arrived, or -1
// when the read failed. Safe from several threads at once on one handle.
int64_t ReadRegionAt(RegionHandle handle, int64_t offset, uint8_t *dst, size_t n);

#if !defined(_WIN32)
// A descriptor open for reading on path, or -1 when it cannot be opened or is not a
// regular file: a FIFO or a device left where a world file belongs would otherwise hold
// the open, or the first read, until some other program writes to it.
int OpenRegularFile(const char *path);
#endif

// Opens the gzip file at path as the region files are opened; null when it cannot be
// opened.
gzFile OpenWorldGzip(const char *path);

#endif
