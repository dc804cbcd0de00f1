// What the library knows of each region file of the dimension it draws: whether the file
// is there, its location and time stamp tables, the chunks in it that failed to read, and
// the file held open. A DrawMap looks at each file of its grid that is there once, with one
// look at the path; for the files known absent, one look at the region folder stands, since
// a file created in it moves the folder's time. A cell whose file is absent or whose
// location entry is empty then costs no open and no read until the file changes. Only the
// calling thread touches the table; the workers get the places of their chunks from it.
#ifndef GELVANE_REGION_TABLE_H
#define GELVANE_REGION_TABLE_H

#include "world/chunk_data.h"
#include "world/region.h"
#include "world/region_format.h"
#include "world/world_file.h"

#include <atomic>
#include <cstdint>

// Buckets of the table: a view at the smallest zoom spans about 2,100 regions, each looked
// up once per draw, so that chains stay about one region long.
constexpr int REGION_HASH_BITS = 12;
constexpr int REGION_HASH_SIZE = 1 << REGION_HASH_BITS;
constexpr int REGION_HEADER_SIZE = 2 * REGION_SECTOR_SIZE; // locations, then time stamps
constexpr int MAX_OPEN_REGION_FILES = 64;                  // held open between draws at most
// A folder time this close to the clock may still be shared by a file created just after
// the look (file systems keep times in coarse ticks, FAT in two seconds).
constexpr int64_t FOLDER_TIME_MARGIN = 3 * FILE_CLOCK_PER_SECOND;
// The longest the folder vouches for absent files: where a file system leaves a folder's
// time alone when a file is created in it, a new file is still seen this late.
constexpr int64_t FOLDER_TRUST_SECONDS = 2;

// One region file as last seen. What a draw reads of a file known absent comes first, in
// one cache line: a view at the smallest zoom passes over thousands of them.
struct RegionInfo {
    int32_t rx, rz;
    RegionInfo *next;    // the next of the bucket
    int64_t lookedDraw;  // the draw that last looked at the path, or took the folder's word
    int64_t folderEpoch; // the table's folderEpoch at the last look at the path
    int64_t changedDraw; // the draw that found the file other than at the look before
    FileStamp stamp;     // what the last look at the path found
    bool isOpen;         // whether file is held
    RegionHandle file;
    int64_t usedDraw;             // the last draw that located a chunk in it
    int32_t headerLength;         // bytes of the header the file held; entries past them are absent
    uint8_t *header;              // REGION_HEADER_SIZE bytes, made when the file is first read
    uint8_t failed[1024 / 8];     // chunks that failed to read since the file last changed
    uint8_t unfinished[1024 / 8]; // chunks the game had not finished generating when read
};

// The table, Library.regions.
struct RegionTable {
    RegionInfo *buckets[REGION_HASH_SIZE];
    char dir[GV_PATH_MAX + 1]; // the dimension directory the table is of, "" for none
    RegionFormat format;       // the kind of region file dir holds, found with dir
    int64_t draw;              // DrawMap calls that began a look at the files
    int64_t knowledgeChanged;  // the last draw that found a file, or a chunk, other than before
    FileStamp folder;          // what the last look at dir's region folder found
    int64_t folderLookedDraw;  // the draw of that look
    // Advanced whenever the folder cannot vouch that a file found absent at a look under the
    // previous epoch is still absent: the folder changed, its time was too recent to trust
    // at the look before, or the epoch has lasted FOLDER_TRUST_SECONDS.
    int64_t folderEpoch;
    int64_t folderEpochBegan; // FileClockNow when folderEpoch last advanced
    bool folderSettled; // the last look found the folder, its time older than FOLDER_TIME_MARGIN
    int64_t pathLooks;  // looks at region paths and folders since the process started
    int regionCount;    // regions in the buckets
    int openFiles;      // files held open
    int64_t opens;      // region files opened since the process started
    std::atomic<int64_t> reads; // reads of region files since the process started
};

// Starts a draw of dir: each file is looked at again when a chunk of it is next located.
// A table of another directory is emptied first.
void BeginRegionDraw(const char *dir);

// The region (rx, rz) of the table's directory as this draw sees it, looked at now if the
// draw has not yet; null when memory ran out.
RegionInfo *LookAtRegion(int32_t rx, int32_t rz);

// Where chunk (x, z) of dir lies: CHUNK_READ with *place filled, CHUNK_ABSENT when its file
// is absent or lists no chunk there or one the game had not finished when it was last read,
// CHUNK_UNREADABLE when it failed to read since the
// file last changed or memory ran out. Opens the file when it is not held.
ChunkReadResult LocateChunk(const char *dir, int32_t x, int32_t z, ChunkPlace *place);

// Notes that chunk (x, z), located in this draw, was not read: result is CHUNK_UNREADABLE,
// or CHUNK_ABSENT for a chunk the game has not finished. Neither is read again until its
// file changes.
void MarkChunkNotRead(int32_t x, int32_t z, ChunkReadResult result);

// Whether the cached record of chunk (x, z) is what the file of region now lists there;
// for a file that changed in this draw.
bool ChunkIsCurrent(const RegionInfo *region, const ChunkData *chunk, int32_t x, int32_t z);

// Closes the held files beyond MAX_OPEN_REGION_FILES, those used longest ago first; no
// worker may be reading.
void TrimRegionFiles();

// Closes every file and forgets every region.
void ClearRegions();

#endif
