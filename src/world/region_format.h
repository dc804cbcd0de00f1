// Which kind of region file a dimension keeps its chunks in: Anvil (.mca) or the older
// McRegion (.mcr), whose chunks are 128 blocks high and have no biomes.
#ifndef GELVANE_REGION_FORMAT_H
#define GELVANE_REGION_FORMAT_H

#include <cstdint>

constexpr int MCREGION_HEIGHT = 128; // blocks in a McRegion chunk's column

enum RegionFormat : uint8_t {
    REGION_NONE,     // the dimension has no region file of either kind
    REGION_ANVIL,    // region/r.X.Z.mca
    REGION_MCREGION, // region/r.X.Z.mcr, and no .mca file beside them
};

// Lists dir/region: Anvil when it holds an .mca file, even beside .mcr files (the game
// keeps those when it converts a world), McRegion when it holds .mcr files only.
RegionFormat FindRegionFormat(const char *dir);

#endif
