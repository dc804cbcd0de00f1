// Composes the chunk images of a view into the caller's pixel buffer.
#ifndef GELVANE_DRAW_MAP_H
#define GELVANE_DRAW_MAP_H

#include <cstdint>

// Copies a 16 x 16 chunk image, scaled by zoom with nearest neighbour, into the tile of
// side trunc(zoom * 16) at (px, py) of bits (width x height pixels); only the part of
// the tile that lies inside the buffer is written.
void BlitChunk(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits, double zoom, int width,
               int height);

#endif
