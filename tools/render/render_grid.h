// The grid of chunk tiles that the map lays over a picture, as the tool works it out to
// frame pictures, to check the paths of the region files a drawing opens and to draw a
// tall picture in bands of rows that join without a seam.
#ifndef GELVANE_RENDER_GRID_H
#define GELVANE_RENDER_GRID_H

#include <cstdint>

// The side in pixels of the tile on which the map draws one chunk.
int TileSide(double zoom);

// Where the edge at world coordinate edge falls: the chunk of the first tile and the
// offset of the edge in pixels inside it (0 to the tile side less 1).
void FirstTile(double edge, double zoom, int64_t *chunk, int64_t *offset);

// The first and last region along one axis whose chunks a drawing of size pixels centred
// on centre takes.
void GridRegions(double centre, int size, double zoom, int *first, int *last);

// The centre along one axis of a band of size pixels whose first pixel is pixel `from` of
// the picture of pictureSize pixels centred on centre, such that the band's tiles lie
// where the picture's do. False when no such centre is found.
bool BandCentre(double centre, int pictureSize, double zoom, int from, int size, double *out);

#endif
