// Reads a small gzip file of a world (level.dat, a player file) whole into memory, so that
// its NBT is walked in memory, where seeking back costs nothing.
#ifndef GELVANE_GZIP_FILE_H
#define GELVANE_GZIP_FILE_H

#include <cstdint>

// The most a world's gzip file may inflate to: a modded world's registry makes level.dat a
// few MiB at most, and a file that claims more is treated as unreadable, not inflated on.
constexpr int32_t GZIP_FILE_MAX = 16 * 1024 * 1024;

// Inflates the file at path (opened as OpenWorldGzip opens it) into a buffer from malloc that
// the caller frees, and writes its length to *size. A stream cut short keeps what it inflated
// before the cut. Null when the file inflates to more than GZIP_FILE_MAX bytes (*size is
// then -1), cannot be opened or memory runs out (*size 0).
uint8_t *ReadGzipFile(const char *path, int32_t *size);

#endif
