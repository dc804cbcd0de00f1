#include "world/world_heights.h"

#include "gelvane_ext.h"
#include "world/folder_list.h"
#include "world/world_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The names of dir/region's Anvil files, in order, with the region coordinates each gives.
struct RegionName {
    std::string name;
    int32_t rx, rz;
};

int NoteAnvilFile(const char *name, int isFolder, void *context)
{
    int rx, rz, end = 0;
    if (!isFolder && sscanf(name, "r.%d.%d.mca%n", &rx, &rz, &end) == 2 &&
        size_t(end) == strlen(name))
        static_cast<std::vector<RegionName> *>(context)->push_back({name, rx, rz});
    return 1;
}

std::vector<RegionName> ListAnvilFiles(const char *dir)
{
    std::vector<RegionName> out;
    char folder[GV_PATH_MAX + 1];
    if (JoinPath(folder, sizeof folder, dir, "region"))
        ListFolder(folder, NoteAnvilFile, &out);
    std::sort(out.begin(), out.end(),
              [](const RegionName &a, const RegionName &b) { return a.name < b.name; });
    return out;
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
    int reads = 0, files = 0;
    for (const RegionName &file : ListAnvilFiles(dir)) {
        if (files++ == HEIGHT_FILES_MOST || reads >= HEIGHT_READS_MOST)
            break;
        char name[48], path[GV_PATH_MAX + 1];
        snprintf(name, sizeof name, "region" PATH_SEPARATOR "%s", file.name.c_str());
        RegionHandle handle;
        if (!JoinPath(path, sizeof path, dir, name) || !OpenRegionHandle(path, &handle))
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
