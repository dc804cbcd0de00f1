// Finds the chunks a dimension holds by reading the location tables of its region files.
#ifndef GELVANE_RENDER_REGION_SCAN_H
#define GELVANE_RENDER_REGION_SCAN_H

#include <filesystem>
#include <string>

constexpr int REGION_ENTRIES = 1024; // chunks of one region file, x fastest

// The smallest box of chunk coordinates that holds every chunk found.
struct ChunkBounds {
    int count; // chunks found; the box is valid only when it is above 0
    int minX, maxX, minZ, maxZ;
};

// Reads dir/region/r.X.Z.mca for every such file and counts the location entries that
// point past the header and inside the file. Files shorter than their 4096-byte table,
// unreadable ones and names that do not parse are passed over.
ChunkBounds ScanRegionFiles(const std::string &dir);

// Splits "r.X.Z.mca" into its region coordinates.
bool ParseRegionName(const std::string &name, int *rx, int *rz);

// Marks the location entries of one region file that point past the header and inside
// the file. False for a file shorter than its 4096-byte table or one that cannot be read.
bool ReadRegionChunks(const std::filesystem::path &path, bool (&present)[REGION_ENTRIES]);

// The folder of the dimension that the RF_ flags draw, inside the world folder; "" for
// the overworld.
const char *DimensionFolder(int flags);

// The dimension's name for messages.
const char *DimensionName(int flags);

#endif
