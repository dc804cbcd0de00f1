// Composes the chunk images of a view into the caller's pixel buffer.
#ifndef GELVANE_DRAW_MAP_H
#define GELVANE_DRAW_MAP_H

#include "gelvane.h"
#include "gelvane_ext.h"
#include "world/chunk_data.h"

#include <cstdint>

// Where each of the 16 source columns (or rows) of a chunk image lands in a tile of one
// zoom: source k covers tile pixels start[k] to start[k + 1] - 1, the pixels c with
// trunc(c / zoom) = k; a source that no pixel shows has an empty run.
struct BlitRuns {
    int64_t tile;      // trunc(zoom * 16)
    int64_t start[17]; // start[16] = tile
    bool identity;     // zoom 1: pixel k shows source k
};

// A grid DrawMap walked and the records its lookups found there, in walk order.
struct GridScan {
    int64_t cx; // first chunk and counts of the grid, as in ViewGeometry
    int64_t cz;
    int64_t countX;
    int64_t countZ;
    int64_t changes = -1; // the cache's changes when found was filled; the records hold
                          // while it stands
    ChunkData **found;    // (countX + 1) * (countZ + 1) records or nulls, from malloc, or null
    int64_t capacity;     // entries found has room for
};

// Computes the runs of zoom (at least the smallest zoom DrawMap draws).
void BuildBlitRuns(double zoom, BlitRuns *runs);

// Copies a 16 x 16 chunk image, scaled by nearest neighbour as runs describes, into the
// tile at (px, py) of bits (width x height pixels); only the part of the tile that lies
// inside the buffer is written.
void BlitChunkRuns(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits,
                   const BlitRuns &runs, int width, int height);

// Copies count chunk images side by side, each as BlitChunkRuns would: images[j] into
// the tile at (px + j * tile, py). ahead, when not null, holds count records (null
// for none) that the copy asks the processor for meanwhile, for the next row.
void BlitTileRow(int64_t px, int64_t py, const uint8_t *const *images, int64_t count, uint8_t *bits,
                 const BlitRuns &runs, int width, int height, const ChunkData *const *ahead);

// Draws the view that DrawMap describes into bits, as DrawMap does, and writes what it
// found at the chunk positions of its grid into *status.
void DrawView(const char *world, double x, double z, int depth, int width, int height, double zoom,
              uint8_t *bits, uint32_t flags, ProgressCallback progress, GvDrawStatus *status);

#endif
