#include "world/region_format.h"

#include "gelvane_ext.h"
#include "world/folder_list.h"
#include "world/world_file.h"

#include <cstring>

namespace
{

// 1 when name ends in suffix and has something before it.
int EndsWith(const char *name, const char *suffix)
{
    const size_t length = strlen(name), suffixLength = strlen(suffix);
    return length > suffixLength && strcmp(name + length - suffixLength, suffix) == 0;
}

int NoteRegionFile(const char *name, int isFolder, void *context)
{
    RegionFormat *found = static_cast<RegionFormat *>(context);
    if (isFolder)
        return 1;
    if (EndsWith(name, ".mca")) {
        *found = REGION_ANVIL;
        return 0;
    }
    if (EndsWith(name, ".mcr"))
        *found = REGION_MCREGION;
    return 1;
}

} // namespace

RegionFormat FindRegionFormat(const char *dir)
{
    char folder[GV_PATH_MAX + 1];
    if (!dir || !JoinPath(folder, sizeof folder, dir, "region"))
        return REGION_NONE;
    RegionFormat found = REGION_NONE;
    ListFolder(folder, NoteRegionFile, &found);
    return found;
}
