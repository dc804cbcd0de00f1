// What a world's level.dat and player files say: the --info text and the markers.
#ifndef GELVANE_RENDER_LEVEL_INFO_H
#define GELVANE_RENDER_LEVEL_INFO_H

#include "marker_drawing.h"

#include <string>
#include <vector>

// Prints the spawn, the player's spawn, the player's position and the seed, each value
// that level.dat lacks marked so rather than printed as 0.
void PrintLevelInfo(const std::string &world);

// The markers of the dimension the RF_ flags draw: the world spawn and the player of
// level.dat in the overworld, and every player of playerdata in the dimension it is in,
// labelled by its name in the usercache.json beside the world (a server keeps it in the
// folder that holds the world) or else by the first 8 characters of its UUID.
std::vector<Marker> WorldMarkers(const std::string &world, int flags);

// Reads the pairs of "uuid" and "name" of a usercache.json text; uuids in lower case.
std::vector<std::pair<std::string, std::string>> ReadUserCache(const std::string &json);

#endif
