// What the library knows of each region file of the dimension it draws: whether the file
// is there, its location and time stamp tables, the chunks in it that failed to read, and
// the file held open. A DrawMap looks at each file of its grid once, with one look at the
// path; a cell whose file is absent or whose location entry is empty then costs no open and
// no read until the file changes. Only the calling thread touches the table; the workers
// get the places of their chunks from it.
#ifndef GELVANE_REGION_TABLE_H
#define GELVANE_REGION_TABLE_H

#include "world/chunk_data.h"
#include "world/region.h"
#include "world/world_file.h"

#include <atomic>
#include <cstdint>

constexpr int REGION_HASH_SIZE = 256;
constexpr int REGION_HEADER_SIZE = 2 * REGION_SECTOR_SIZE; // locations, then time stamps
constexpr int MAX_OPEN_REGION_FILES = 64;                  // held open between draws at most

// One region file as last seen.
struct RegionInfo {
    int32_t rx, rz;
    RegionInfo *next; // the next of the bucket
    FileStamp stamp;  // what the last look at the path found
    bool isOpen;      // whether file is held
    RegionHandle file;
    int64_t lookedDraw;   // the draw that last looked at the path
    int64_t changedDraw;  // the draw that found the file other than at the look before
    int64_t usedDraw;     // the last draw that located a chunk in it
    int32_t headerLength; // bytes of the header the file held; entries past them are absent
    uint8_t header[REGION_HEADER_SIZE];
    uint8_t failed[1024 / 8]; // chunks that failed to read since the file last changed
};

// The table, Library.regions.
struct RegionTable {
    RegionInfo *buckets[REGION_HASH_SIZE];
    char dir[GV_PATH_MAX + 1];  // the dimension directory the table is of, "" for none
    int64_t draw;               // DrawMap calls that began a look at the files
    int64_t knowledgeChanged;   // the last draw that found a file, or a chunk, other than before
    int openFiles;              // files held open
    int64_t opens;              // region files opened since the process started
    std::atomic<int64_t> reads; // reads of region files since the process started
};

// Starts a draw of dir: each file is looked at again when a chunk of it is next located.
// A table of another directory is emptied first.
void BeginRegionDraw(const char *dir);

// The region (rx, rz) of the table's directory as this draw sees it, looked at now if the
// draw has not yet; null when memory ran out.
RegionInfo *LookAtRegion(int32_t rx, int32_t rz);

// Where chunk (x, z) of dir lies: CHUNK_READ with *place filled, CHUNK_ABSENT when its file
// is absent or lists no chunk there, CHUNK_UNREADABLE when it failed to read since the
// file last changed or memory ran out. Opens the file when it is not held.
ChunkReadResult LocateChunk(const char *dir, int32_t x, int32_t z, ChunkPlace *place);

// Notes that chunk (x, z), located in this draw, cannot be read: it is not tried again
// until its file changes.
void MarkChunkUnreadable(int32_t x, int32_t z);

// Whether the cached record of chunk (x, z) is what the file of region now lists there;
// for a file that changed in this draw.
bool ChunkIsCurrent(const RegionInfo *region, const ChunkData *chunk, int32_t x, int32_t z);

// Closes the held files beyond MAX_OPEN_REGION_FILES, those used longest ago first; no
// worker may be reading.
void TrimRegionFiles();

// Closes every file and forgets every region.
void ClearRegions();

#endif
