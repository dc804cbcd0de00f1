// Where a world position lands in a view: the grid of chunk tiles that DrawMap lays over
// its buffer, traced again so that what the viewer draws over the map sits on the blocks.
#ifndef GELVANE_VIEWER_MAP_GEOMETRY_H
#define GELVANE_VIEWER_MAP_GEOMETRY_H

#include "map_view.h"

// The back-buffer position (x, y) of world position (worldX, worldZ) in view; false for a
// view that DrawMap would not draw.
bool WorldToPixel(const MapView &view, double worldX, double worldZ, double *x, double *y);

#endif
