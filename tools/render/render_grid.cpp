#include "render_grid.h"

#include <cmath>

namespace
{

// The world coordinate of a picture's first pixel.
double Edge(double centre, int size, double zoom)
{
    return centre - size / (zoom + zoom);
}

// The position of an edge counted in pixels of the tile grid from chunk 0.
int64_t GridPixel(double edge, double zoom)
{
    int64_t chunk = 0, offset = 0;
    FirstTile(edge, zoom, &chunk, &offset);
    return chunk * TileSide(zoom) + offset;
}

} // namespace

int TileSide(double zoom)
{
    return int(zoom * 16.0);
}

void FirstTile(double edge, double zoom, int64_t *chunk, int64_t *offset)
{
    *chunk = int64_t(edge * 0.0625);
    *offset = int64_t((edge - double(*chunk * 16)) * zoom);
    if (*offset < 0) {
        *chunk -= 1;
        *offset += TileSide(zoom);
    }
}

void GridRegions(double centre, int size, double zoom, int *first, int *last)
{
    const int tile = TileSide(zoom);
    const int64_t count = (int64_t(size) + 2 * tile) / tile;
    int64_t chunk = 0, offset = 0;
    FirstTile(Edge(centre, size, zoom), zoom, &chunk, &offset);
    *first = int(chunk >> 5);
    *last = int((chunk + count) >> 5);
}

// The lowest edge whose grid position is at least target, found by halving an interval
// around the estimate: the grid position grows with the edge in steps.
double LowestEdgeReaching(int64_t target, double estimate, double zoom)
{
    double lo = estimate - 32.0, hi = estimate + 32.0;
    for (int i = 0; i < 200; i++) {
        const double mid = lo + (hi - lo) / 2.0;
        if (mid <= lo || mid >= hi)
            break;
        if (GridPixel(mid, zoom) < target)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// The band's edge is put in the middle of the step of its grid position, so that the
// rounding of the map's own arithmetic cannot move it; the centre is then checked as the
// map computes its edge from it.
bool BandCentre(double centre, int pictureSize, double zoom, int from, int size, double *out)
{
    const double pictureEdge = Edge(centre, pictureSize, zoom);
    const int64_t target = GridPixel(pictureEdge, zoom) + from;
    const double estimate = pictureEdge + from / zoom;
    const double edge = (LowestEdgeReaching(target, estimate, zoom) +
                         LowestEdgeReaching(target + 1, estimate, zoom)) /
                        2.0;
    const double c = edge + size / (zoom + zoom);
    if (GridPixel(Edge(c, size, zoom), zoom) != target)
        return false;
    *out = c;
    return true;
}
