// The grid of chunk tiles that DrawMap lays over its buffer and that IDBlock retraces,
// so that the block named under a pixel is the block drawn there.
#ifndef GELVANE_VIEW_GEOMETRY_H
#define GELVANE_VIEW_GEOMETRY_H

#include <cstdint>

constexpr double MIN_ZOOM = 0.0625; // one pixel per chunk

struct ViewGeometry {
    int tile;       // side of one chunk on screen in pixels
    int64_t countX; // the grid has countX + 1 columns of tiles
    int64_t countZ; // and countZ + 1 rows
    double x0;      // world x of the buffer's left edge
    double z0;      // world z of the buffer's top edge
    int64_t cx;     // chunk of the first tile
    int64_t cz;
    int64_t ox; // pixel offset of the buffer's top-left corner inside the first tile
    int64_t oz;
};

// Computes the tile grid of a view centred on world (x, z). False, with g undefined,
// when the view has no grid: a zoom below MIN_ZOOM, not a number or with tiles too large
// for an int, a negative size, or chunks whose block coordinates leave the int range.
bool ComputeViewGeometry(double x, double z, int width, int height, double zoom, ViewGeometry *g);

// Whether every block of chunk coordinate c has a coordinate in the int range.
bool ChunkInBlockRange(int64_t c);

#endif
