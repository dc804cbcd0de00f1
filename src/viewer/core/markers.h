// The marks drawn over the map: the world spawn, the player of level.dat and the players of
// the world's playerdata folder, each at its place in the dimension shown.
#ifndef GELVANE_VIEWER_MARKERS_H
#define GELVANE_VIEWER_MARKERS_H

#include "map_view.h"

#include <string>
#include <vector>

enum MarkerKind { MARKER_SPAWN, MARKER_PLAYER, MARKER_OTHER_PLAYER };

// A mark in world coordinates of the dimension it belongs to.
struct Marker {
    MarkerKind kind;
    std::string label;
    double x, z;
    int dimension; // 0 overworld, -1 Nether, 1 End, 2 any other
};

// A mark placed in the current view, in back-buffer pixels.
struct MarkerSpot {
    MarkerKind kind;
    std::string label;
    int x, y;
};

// The marks of the world open in view: spawn and player from level.dat, and every player of
// its playerdata folder.
std::vector<Marker> ReadMarkers(const MapView &view);

// The marks that show in view: those of its dimension (spawn and level.dat player in every
// dimension, scaled to Nether coordinates there as the jumps are), placed at their pixels;
// marks further than margin pixels outside the map area are left out.
std::vector<MarkerSpot> PlaceMarkers(const MapView &view, const std::vector<Marker> &markers,
                                     int margin);

#endif
