// Names the block under a pixel of a view that DrawMap drew.
#ifndef GELVANE_ID_BLOCK_H
#define GELVANE_ID_BLOCK_H

// IDBlock's answer: the name of the block drawn at pixel (px, py) of the view, its block
// coordinates and biome name written where asked for. Pixels left of or above the buffer,
// and views without a grid, answer "" and write nothing.
const char *IdentifyBlock(int px, int py, double x, double z, int width, int height, double zoom,
                          int *outX, int *outZ, const char **outBiome);

#endif
