// Opens the files of a world folder for reading: level.dat and the region files. Paths
// are UTF-8, as the library's callers pass them.
#ifndef GELVANE_WORLD_FILE_H
#define GELVANE_WORLD_FILE_H

#include <cstddef>
#include <cstdint>
#include <zlib.h>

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

// An open region file, read at offsets by any thread at once.
#if defined(_WIN32)
typedef void *RegionHandle; // a HANDLE
#else
typedef int RegionHandle; // a descriptor
#endif

// What one look at a file's path found: whether a regular file is there, and what tells
// a changed or replaced file from the one seen before (a file replaced by a rename is
// another file, even at the same size and time).
struct FileStamp {
    bool exists;
    int64_t size;
    int64_t modified;       // in the system's finest unit
    uint64_t device, inode; // the volume and the file's number on it
    bool operator==(const FileStamp &) const = default;
};

// Looks at the file at path without reading it; exists is false when no regular file is
// there or it cannot be asked.
FileStamp StampWorldFile(const char *path);

// Looks at the folder at path as StampWorldFile looks at a file; exists is false when no
// folder is there. A file created, removed or renamed in a folder moves its modified time.
FileStamp StampWorldFolder(const char *path);

// The system's clock, in the unit and from the epoch of FileStamp::modified.
int64_t FileClockNow();
#if defined(_WIN32)
constexpr int64_t FILE_CLOCK_PER_SECOND = 10000000; // FILETIME counts 100 ns
#else
constexpr int64_t FILE_CLOCK_PER_SECOND = 1000000000;
#endif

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
