// Reads a small gzip file of a world (level.dat, a player file) whole into memory, so that
// its NBT is walked in memory, where seeking back costs nothing, and tells when a copy kept
// in memory is still that of the file.
#ifndef GELVANE_GZIP_FILE_H
#define GELVANE_GZIP_FILE_H

#include <cstdint>

// The most a world's gzip file may inflate to: a modded world's registry makes level.dat a
// few MiB at most, and a file that claims more is treated as unreadable, not inflated on.
constexpr int32_t GZIP_FILE_MAX = 16 * 1024 * 1024;

// Inflates the file at path (opened as OpenWorldGzip opens it) into a buffer from malloc that
// the caller frees, and writes its length to *size. A stream cut short keeps what it inflated
// before the cut. Null, *size 0, when the file cannot be opened, inflates to more than
// GZIP_FILE_MAX bytes or memory runs out.
uint8_t *ReadGzipFile(const char *path, int32_t *size);

// What tells one state of a file from another: its size, its modification time and which
// file it is (a file replaced by a rename is another file, even at the same size and time).
struct FileStamp {
    int64_t size;
    int64_t modified;       // nanoseconds, or the platform's finest unit
    uint64_t device, inode; // 0 where the platform does not say
    bool operator==(const FileStamp &) const = default;
};

// Writes the stamp of the regular file at path; 0 when there is none or it cannot be read.
int ReadFileStamp(const char *path, FileStamp *stamp);

#endif
