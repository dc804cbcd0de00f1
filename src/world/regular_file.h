// Opens the files of a world folder only when they are ordinary files: a FIFO or a device
// left where level.dat or a region file belongs would otherwise hold the open, or the
// first read, until some other program writes to it.
#ifndef GELVANE_REGULAR_FILE_H
#define GELVANE_REGULAR_FILE_H

#if !defined(_WIN32)

// A descriptor open for reading on path, or -1 when it cannot be opened or is not a
// regular file. The open itself never waits for a writer.
int OpenRegularFile(const char *path);

#endif

#endif
