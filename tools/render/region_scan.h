// Finds the chunks a dimension holds by reading the location tables of its region files.
#ifndef GELVANE_RENDER_REGION_SCAN_H
#define GELVANE_RENDER_REGION_SCAN_H

#include <string>

// The smallest box of chunk coordinates that holds every chunk found.
struct ChunkBounds {
    int count; // chunks found; the box is valid only when it is above 0
    int minX, maxX, minZ, maxZ;
};

// Reads dir/region/r.X.Z.mca for every such file and counts the location entries that
// point past the header and inside the file. Files shorter than their 4096-byte table,
// unreadable ones and names that do not parse are passed over.
ChunkBounds ScanRegionFiles(const std::string &dir);

#endif
