#include "world/region_table.h"

#include "library_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr RegionTable &table = Library.regions;

// The high bits of two multiplicative hashes, which spread a rectangle of regions evenly.
int BucketOf(int32_t rx, int32_t rz)
{
    return int((uint32_t(rx) * 0x9E3779B1u ^ uint32_t(rz) * 0x85EBCA77u) >>
               (32 - REGION_HASH_BITS));
}

uint32_t BigEndian32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int SlotOf(int32_t x, int32_t z)
{
    return (z & 31) * 32 + (x & 31);
}

// The path of region (rx, rz) of the table's directory into path; false when it would
// not fit, so that a long path is never cut short into another file's.
bool RegionPath(int32_t rx, int32_t rz, char (&path)[GV_PATH_MAX + 1])
{
    char name[40];
    snprintf(name, sizeof name, "region" PATH_SEPARATOR "r.%d.%d.%s", int(rx), int(rz),
             table.format == REGION_MCREGION ? "mcr" : "mca");
    return JoinPath(path, sizeof path, table.dir, name);
}

void CloseRegion(RegionInfo *region)
{
    if (!region->isOpen)
        return;
    CloseRegionHandle(region->file);
    region->isOpen = false;
    table.openFiles--;
}

// Opens the region's file and reads its header; false, the file then closed and the
// region listing nothing, when that fails.
bool OpenAndReadHeader(RegionInfo *region)
{
    char path[GV_PATH_MAX + 1];
    region->headerLength = 0;
    if (!region->isOpen) {
        if (!RegionPath(region->rx, region->rz, path) || !OpenRegionHandle(path, &region->file))
            return false;
        region->isOpen = true;
        table.openFiles++;
        table.opens++;
    }
    if (!region->header)
        region->header = static_cast<uint8_t *>(malloc(REGION_HEADER_SIZE));
    if (!region->header) {
        CloseRegion(region);
        return false;
    }
    const int64_t got = ReadRegionAt(region->file, 0, region->header, REGION_HEADER_SIZE);
    table.reads.fetch_add(1, std::memory_order_relaxed);
    if (got < 0) {
        CloseRegion(region);
        return false;
    }
    region->headerLength = int32_t(got);
    return true;
}

// The one look of this draw at the region folder, taken before any look at a file in it:
// a file created or removed after this look moves the folder's time past what it found.
void LookAtFolder()
{
    if (table.folderLookedDraw == table.draw)
        return;
    table.folderLookedDraw = table.draw;
    char path[GV_PATH_MAX + 1];
    const FileStamp now =
        JoinPath(path, sizeof path, table.dir, "region") ? StampWorldFolder(path) : FileStamp{};
    table.pathLooks++;
    const int64_t clock = FileClockNow();
    if (now != table.folder || !table.folderSettled ||
        clock - table.folderEpochBegan > FOLDER_TRUST_SECONDS * FILE_CLOCK_PER_SECOND) {
        table.folderEpoch++;
        table.folderEpochBegan = clock;
    }
    table.folder = now;
    // A folder that could not be looked at vouches for nothing, whether it is missing or not.
    table.folderSettled = now.exists && clock - now.modified >= FOLDER_TIME_MARGIN;
}

// The one look of this draw at the region's path: a file that appeared, vanished or
// changed its size, time or identity is read again, and its failed chunks tried again. A
// file found absent under the folder's current epoch is taken as still absent without a
// look. A file seen for the first time is no change: the cache knows chunks by their
// coordinates alone, and a table emptied for another directory says nothing of what it holds.
void LookAgain(RegionInfo *region)
{
    LookAtFolder();
    const bool seenBefore = region->lookedDraw >= 0;
    region->lookedDraw = table.draw;
    if (seenBefore && !region->stamp.exists && region->folderEpoch == table.folderEpoch)
        return;
    region->folderEpoch = table.folderEpoch;
    char path[GV_PATH_MAX + 1];
    const FileStamp now =
        RegionPath(region->rx, region->rz, path) ? StampWorldFile(path) : FileStamp{};
    table.pathLooks++;
    if (now == region->stamp)
        return;
    region->stamp = now;
    table.knowledgeChanged = table.draw;
    if (seenBefore)
        region->changedDraw = table.draw;
    memset(region->failed, 0, sizeof region->failed);
    memset(region->unfinished, 0, sizeof region->unfinished);
    CloseRegion(region); // a file replaced under its name is another file
    region->headerLength = 0;
    if (now.exists)
        OpenAndReadHeader(region);
}

// Stops at the last region, so that emptying a table of a few regions, as every CloseAll
// does, does not pass over thousands of empty buckets.
void FreeRegions()
{
    for (int b = 0; b < REGION_HASH_SIZE && table.regionCount > 0; b++) {
        for (RegionInfo *&head = table.buckets[b]; head; table.regionCount--) {
            RegionInfo *next = head->next;
            CloseRegion(head);
            free(head->header);
            free(head);
            head = next;
        }
    }
}

} // namespace

void BeginRegionDraw(const char *dir)
{
    const bool other = !dir || strcmp(dir, table.dir) != 0;
    if (other) {
        ClearRegions();
        if (dir)
            snprintf(table.dir, sizeof table.dir, "%s", dir);
        table.format = FindRegionFormat(dir);
    }
    table.draw++;
    if (other)
        table.knowledgeChanged = table.draw;
}

RegionInfo *LookAtRegion(int32_t rx, int32_t rz)
{
    RegionInfo **head = &table.buckets[BucketOf(rx, rz)];
    RegionInfo *region = *head;
    while (region && (region->rx != rx || region->rz != rz))
        region = region->next;
    if (!region) {
        region = static_cast<RegionInfo *>(calloc(1, sizeof(RegionInfo)));
        if (!region)
            return nullptr;
        region->rx = rx;
        region->rz = rz;
        region->lookedDraw = -1;
        region->next = *head;
        *head = region;
        table.regionCount++;
    }
    if (region->lookedDraw != table.draw)
        LookAgain(region);
    return region;
}

ChunkReadResult LocateChunk(const char *dir, int32_t x, int32_t z, ChunkPlace *place)
{
    if (!dir)
        return CHUNK_ABSENT;
    // Loads outside a DrawMap look at the files of their own directory each time.
    if (strcmp(dir, table.dir) != 0)
        BeginRegionDraw(dir);
    RegionInfo *region = LookAtRegion(x >> 5, z >> 5);
    if (!region)
        return CHUNK_UNREADABLE;
    if (!region->stamp.exists)
        return CHUNK_ABSENT;
    const int slot = SlotOf(x, z);
    if (slot * 4 + 4 > region->headerLength)
        return CHUNK_ABSENT;
    const uint32_t entry = BigEndian32(region->header + slot * 4);
    if (entry >> 8 == 0)
        return CHUNK_ABSENT;
    if (region->failed[slot / 8] >> (slot % 8) & 1)
        return CHUNK_UNREADABLE;
    // A record that cannot hold even its length and compression byte in the file as this
    // draw found it fails to read; the file must change first, which the next look sees.
    if ((entry & 0xff) == 0 || int64_t(entry >> 8) * REGION_SECTOR_SIZE + 5 > region->stamp.size)
        return CHUNK_UNREADABLE;
    if (region->unfinished[slot / 8] >> (slot % 8) & 1)
        return CHUNK_ABSENT;
    if (!region->isOpen && !OpenAndReadHeader(region))
        return CHUNK_UNREADABLE;
    region->usedDraw = table.draw;
    const int stampAt = REGION_SECTOR_SIZE + slot * 4;
    *place = {region->file,
              int64_t(entry >> 8),
              int32_t(entry & 0xff),
              entry,
              stampAt + 4 <= region->headerLength ? BigEndian32(region->header + stampAt) : 0,
              table.format,
              table.dir,
              region->header,
              std::min(region->headerLength, int32_t(REGION_SECTOR_SIZE))};
    return CHUNK_READ;
}

void MarkChunkNotRead(int32_t x, int32_t z, ChunkReadResult result)
{
    RegionInfo *region = LookAtRegion(x >> 5, z >> 5);
    const int slot = SlotOf(x, z);
    if (region) {
        uint8_t *bits = result == CHUNK_ABSENT ? region->unfinished : region->failed;
        bits[slot / 8] = uint8_t(bits[slot / 8] | 1 << (slot % 8));
    }
    table.knowledgeChanged = table.draw;
}

bool ChunkIsCurrent(const RegionInfo *region, const ChunkData *chunk, int32_t x, int32_t z)
{
    const int slot = SlotOf(x, z);
    const int stampAt = REGION_SECTOR_SIZE + slot * 4;
    if (!region->stamp.exists || slot * 4 + 4 > region->headerLength)
        return false;
    const uint32_t stamp =
        stampAt + 4 <= region->headerLength ? BigEndian32(region->header + stampAt) : 0;
    return BigEndian32(region->header + slot * 4) == chunk->regionEntry &&
           stamp == chunk->regionStamp;
}

void TrimRegionFiles()
{
    while (table.openFiles > MAX_OPEN_REGION_FILES) {
        RegionInfo *oldest = nullptr;
        for (RegionInfo *head : table.buckets)
            for (RegionInfo *r = head; r; r = r->next)
                if (r->isOpen && (!oldest || r->usedDraw < oldest->usedDraw))
                    oldest = r;
        if (!oldest)
            return;
        CloseRegion(oldest);
    }
}

void ClearRegions()
{
    FreeRegions();
    table.dir[0] = '\0';
    table.folder = {};
    table.folderSettled = false;
}
