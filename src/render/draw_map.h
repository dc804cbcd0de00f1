// Composes the chunk images of a view into the caller's pixel buffer.
#ifndef GELVANE_DRAW_MAP_H
#define GELVANE_DRAW_MAP_H

#include <cstdint>

// Where each of the 16 source columns (or rows) of a chunk image lands in a tile of one
// zoom: source k covers tile pixels start[k] to start[k + 1] - 1, the pixels c with
// trunc(c / zoom) = k; a source that no pixel shows has an empty run.
struct BlitRuns {
    int64_t tile;      // trunc(zoom * 16)
    int64_t start[17]; // start[16] = tile
    bool identity;     // zoom 1: pixel k shows source k
};

// Computes the runs of zoom (at least the smallest zoom DrawMap draws).
void BuildBlitRuns(double zoom, BlitRuns *runs);

// Copies a 16 x 16 chunk image, scaled by nearest neighbour as runs describes, into the
// tile at (px, py) of bits (width x height pixels); only the part of the tile that lies
// inside the buffer is written.
void BlitChunkRuns(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits,
                   const BlitRuns &runs, int width, int height);

// BlitChunkRuns with the runs of zoom computed for this one tile.
void BlitChunk(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits, double zoom, int width,
               int height);

#endif
