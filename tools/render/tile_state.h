// What a folder of tiles was drawn from, kept beside the tiles so that the next run draws
// again only what changed: the options, and the size and modification time of every
// region file.
#ifndef GELVANE_RENDER_TILE_STATE_H
#define GELVANE_RENDER_TILE_STATE_H

#include "marker_drawing.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct RegionStamp {
    long long size = -1;
    long long mtime = 0; // in the file clock's own units
    bool operator==(const RegionStamp &) const = default;
};

using RegionKey = std::pair<int, int>; // region x, z

struct TileState {
    std::string options;                          // what else decides the pixels
    int topLevel = -1;                            // the level of the fewest tiles; -1: none yet
    int minX = 0, minY = 0, maxX = -1, maxY = -1; // the level-0 tiles, when maxX >= minX
    std::map<RegionKey, RegionStamp> regions;
    std::vector<std::pair<int, int>> tiles; // the level-0 tiles that hold chunks
    std::vector<Marker> markers;
};

// Reads the state file; a missing or damaged one gives an empty state (draw everything).
TileState ReadTileState(const std::string &path);

// The text of the state file.
std::string TileStateText(const TileState &state);

// The size and modification time of every region file of dir/region.
std::map<RegionKey, RegionStamp> StampRegionFiles(const std::string &dir);

#endif
