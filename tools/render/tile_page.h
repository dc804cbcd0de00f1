// The page that shows a folder of tiles: index.html and map.js, the same for every map,
// and map-data.js, which lists the dimensions drawn into the folder, their tiles and
// their markers.
#ifndef GELVANE_RENDER_TILE_PAGE_H
#define GELVANE_RENDER_TILE_PAGE_H

#include "tile_state.h"

#include <filesystem>
#include <string>

// The text of map-data.js for the dimensions whose states are given, with their folders
// and the names the page shows.
struct PageDimension {
    std::string folder, name;
    TileState state;
};
std::string MapDataScript(const std::vector<PageDimension> &dimensions);

// Writes the three files into root, map-data.js from the state of every dimension drawn
// there so far. False with the reason in *error.
bool WriteTilePage(const std::filesystem::path &root, std::string *error);

#endif
