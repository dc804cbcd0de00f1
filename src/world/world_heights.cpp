#include "world/world_heights.h"

#include "gelvane_ext.h"
#include "world/folder_list.h"
#include "world/world_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// One of dir/region's Anvil files: its name and the region coordinates the name gives.
struct RegionName {
    char name[48]; // a longer name is left out: coordinates of any value take 29 bytes
    int32_t rx, rz;
};

// The first HEIGHT_FILES_MOST names of dir/region's Anvil files in byte order, in that order.
struct RegionNames {
    RegionName first[HEIGHT_FILES_MOST];
    int count;
};

// Puts an Anvil file's name in its place among the first names, dropping the last when
// there are HEIGHT_FILES_MOST already.
int NoteAnvilFile(const char *name, int isFolder, void *context)
{
    RegionNames *names = static_cast<RegionNames *>(context);
    int rx, rz, end = 0;
    const size_t length = strlen(name);
    if (isFolder || length >= sizeof names->first[0].name ||
        sscanf(name, "r.%d.%d.mca%n", &rx, &rz, &end) != 2 || size_t(end) != length)
        return 1;
    int at = names->count;
    while (at > 0 && strcmp(name, names->first[at - 1].name) < 0)
        at--;
    if (at == HEIGHT_FILES_MOST)
        return 1;
    const int kept = std::min(names->count, HEIGHT_FILES_MOST - 1);
    memmove(names->first + at + 1, names->first + at, size_t(kept - at) * sizeof(RegionName));
    RegionName &entry = names->first[at];
    memcpy(entry.name, name, length + 1);
    entry.rx = rx;
    entry.rz = rz;
    names->count = kept + 1;
    return 1;
}

// Reads the first chunk of the open file that reads, counting each try in *reads; false
// when none does before the reads run out.
bool FirstChunkExtent(ChunkLoader *loader, const char *dir, const RegionName &file,
                      RegionHandle handle, int *reads, int32_t *bottom, int32_t *top)
{
    uint8_t locations[REGION_SECTOR_SIZE];
    const int64_t got = ReadRegionAt(handle, 0, locations, sizeof locations);
    for (int slot = 0; got > 0 && slot * 4 + 4 <= got && *reads < HEIGHT_READS_MOST; slot++) {
        const uint8_t *entry = locations + slot * 4;
        const uint32_t word = uint32_t(entry[0]) << 24 | uint32_t(entry[1]) << 16 |
                              uint32_t(entry[2]) << 8 | entry[3];
        if (word >> 8 == 0)
            continue;
        const ChunkPlace place = {
            handle, int64_t(word >> 8), int32_t(word & 0xff), word, 0, REGION_ANVIL,
            dir,    locations,          int32_t(got)};
        const int32_t x = int32_t(uint32_t(file.rx) * 32 + uint32_t(slot & 31));
        const int32_t z = int32_t(uint32_t(file.rz) * 32 + uint32_t(slot >> 5));
        ++*reads;
        if (ReadChunkAt(loader, place, x, z) == CHUNK_READ) {
            *bottom = loader->scratch->bottomY;
            *top = loader->scratch->bottomY + loader->scratch->sectionCount * 16 - 1;
            return true;
        }
    }
    return false;
}

} // namespace

void FindChunkHeights(ChunkLoader *loader, const char *dir, int32_t *bottom, int32_t *top)
{
    int32_t low = INT32_MAX, high = INT32_MIN;
    RegionNames names;
    names.count = 0;
    char folder[GV_PATH_MAX + 1];
    if (JoinPath(folder, sizeof folder, dir, "region"))
        ListFolder(folder, NoteAnvilFile, &names);
    int reads = 0;
    for (int i = 0; i < names.count && reads < HEIGHT_READS_MOST; i++) {
        const RegionName &file = names.first[i];
        char path[GV_PATH_MAX + 1];
        RegionHandle handle;
        if (!JoinPath(path, sizeof path, folder, file.name) || !OpenRegionHandle(path, &handle))
            continue;
        int32_t b, t;
        if (FirstChunkExtent(loader, dir, file, handle, &reads, &b, &t)) {
            low = std::min(low, b);
            high = std::max(high, t);
        }
        CloseRegionHandle(handle);
    }
    *bottom = low == INT32_MAX ? 0 : std::clamp(low, int32_t(WORLD_BOTTOM), int32_t(WORLD_TOP));
    *top = high == INT32_MIN ? NUMERIC_SECTION_COUNT * 16 - 1
                             : std::clamp(high, int32_t(WORLD_BOTTOM), int32_t(WORLD_TOP));
}
