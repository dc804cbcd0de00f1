#include "map_geometry.h"

#include <cmath>
#include <cstdint>

namespace
{

// One axis of the grid: the first chunk and the offset of the buffer's edge inside its
// tile, worked out as DrawMap does (truncation, then one chunk back for a negative offset).
bool FirstTile(double edge, double zoom, int tile, int64_t *chunk, int64_t *offset)
{
    const double c = edge * 0.0625;
    if (!(std::fabs(c) < 134217727.0))
        return false;
    *chunk = int64_t(c);
    *offset = int64_t((edge - double(*chunk * 16)) * zoom);
    if (*offset < 0) {
        *chunk -= 1;
        *offset += tile;
    }
    return true;
}

double AxisPixel(double world, int64_t chunk, int64_t offset, int tile)
{
    const double c = std::floor(world / 16.0);
    const double within = world - c * 16.0;
    return (c - double(chunk)) * tile - double(offset) + within * tile / 16.0;
}

} // namespace

bool WorldToPixel(const MapView &view, double worldX, double worldZ, double *x, double *y)
{
    const double zoom = view.zoom;
    if (!(zoom >= 0.0625) || !(zoom * 16.0 < 2147483648.0) || view.width < 0 || view.height < 0)
        return false;
    const int tile = int(zoom * 16.0);
    int64_t cx, ox, cz, oz;
    if (!FirstTile(view.centerX - view.width / (zoom + zoom), zoom, tile, &cx, &ox) ||
        !FirstTile(view.centerZ - view.height / (zoom + zoom), zoom, tile, &cz, &oz))
        return false;
    *x = AxisPixel(worldX, cx, ox, tile);
    *y = AxisPixel(worldZ, cz, oz, tile);
    return true;
}
