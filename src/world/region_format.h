// Which kind of region file a dimension keeps its chunks in: Anvil (.mca) or the older
// McRegion (.mcr), whose chunks are 128 blocks high and have no biomes.
#ifndef GELVANE_REGION_FORMAT_H
#define GELVANE_REGION_FORMAT_H

#include "gelvane_ext.h"

#include <cstdint>

constexpr int MCREGION_HEIGHT = 128; // blocks in a McRegion chunk's column

enum RegionFormat : uint8_t {
    REGION_NONE,     // the dimension has no region file of either kind
    REGION_ANVIL,    // region/r.X.Z.mca
    REGION_MCREGION, // region/r.X.Z.mcr, and no .mca file beside them
};

// The format of dimension directory dir's last lookup, so that a redraw lists no folder.
struct DimensionFormat {
    char dir[GV_PATH_MAX + 1]; // the directory it was found for, "" for none
    RegionFormat format;
};

// Lists dir/region: Anvil when it holds an .mca file, even beside .mcr files (the game
// keeps those when it converts a world), McRegion when it holds .mcr files only.
RegionFormat FindRegionFormat(const char *dir);

// The format of dir from Library.dimensionFormat when it was noted for dir, else listed.
RegionFormat RegionFormatOf(const char *dir);

// Notes the format of dir in Library.dimensionFormat, listing the folder only when another
// directory was noted last; called by the drawing thread before any loader starts.
void NoteRegionFormat(const char *dir);

#endif
