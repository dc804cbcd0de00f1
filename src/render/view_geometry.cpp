#include "render/view_geometry.h"

#include <cmath>

// Chunk coordinates whose 16 blocks all have an int coordinate.
static constexpr int64_t MIN_CHUNK = INT32_MIN / 16;
static constexpr int64_t MAX_CHUNK = INT32_MAX / 16;

bool ChunkInBlockRange(int64_t c)
{
    return c >= MIN_CHUNK && c <= MAX_CHUNK;
}

// Finds the first chunk of one axis and the offset of the buffer edge inside its tile;
// the offset is made non-negative by starting one chunk further west or north.
static bool FirstTile(double edge, double zoom, int tile, int64_t *chunk, int64_t *offset)
{
    const double c = edge * 0.0625;
    if (!(std::fabs(c) < double(MAX_CHUNK) + 2.0))
        return false;
    *chunk = int64_t(c);
    *offset = int64_t((edge - double(*chunk * 16)) * zoom);
    if (*offset < 0) {
        *chunk -= 1;
        *offset += tile;
    }
    return true;
}

bool ComputeViewGeometry(double x, double z, int width, int height, double zoom, ViewGeometry *g)
{
    if (!(zoom >= MIN_ZOOM) || !(zoom * 16.0 < 2147483648.0) || width < 0 || height < 0)
        return false;
    g->tile = int(zoom * 16.0);
    g->countX = (int64_t(width) + 2 * int64_t(g->tile)) / g->tile;
    g->countZ = (int64_t(height) + 2 * int64_t(g->tile)) / g->tile;
    g->x0 = x - width / (zoom + zoom);
    g->z0 = z - height / (zoom + zoom);
    if (!FirstTile(g->x0, zoom, g->tile, &g->cx, &g->ox) ||
        !FirstTile(g->z0, zoom, g->tile, &g->cz, &g->oz))
        return false;
    // The western neighbour of the first column is looked up too.
    return ChunkInBlockRange(g->cx - 1) && ChunkInBlockRange(g->cx + g->countX) &&
           ChunkInBlockRange(g->cz) && ChunkInBlockRange(g->cz + g->countZ);
}
