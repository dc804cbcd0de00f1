#include "render/draw_map.h"

#include "gelvane.h"
#include "render/chunk_image.h"
#include "render/palette.h"
#include "render/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

void BlitChunk(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits, double zoom, int width,
               int height)
{
    const int64_t tile = int64_t(zoom * 16.0);
    const int64_t skipX = px < 0 ? -px : 0;
    const int64_t cols = px + tile >= width ? width - px : tile;
    if (cols <= 0)
        return;
    const int64_t skipY = py < 0 ? -py : 0;
    const int64_t rows = py + tile >= height ? height - py : tile;
    if (rows <= 0)
        return;

    // At zoom 1 a tile row that lies wholly inside the buffer is the source row itself.
    const bool wholeRows = zoom == 1.0 && skipX == 0 && cols == 16;
    for (int64_t r = skipY; r < rows; r++) {
        const uint8_t *src = image + int64_t(r / zoom) * 64;
        uint8_t *dst = bits + ((py + r) * width + px) * 4;
        if (wholeRows) {
            memcpy(dst, src, 64);
            continue;
        }
        for (int64_t c = skipX; c < cols; c++)
            memcpy(dst + c * 4, src + int64_t(c / zoom) * 4, 4);
    }
}

// Requests every chunk of the grid, rows from north to south and each row from west to
// east, so that each chunk finds its western neighbour freshly drawn; tiles outside the
// buffer are requested too, so that the chunks around the view are ready before a pan.
extern "C" GELVANE_API void GELVANE_CALL DrawMap(const char *world, double x, double z, int depth,
                                                 int width, int height, double zoom,
                                                 unsigned char *bits, int flags,
                                                 ProgressCallback progress)
{
    ViewGeometry g;
    if (!bits || !ComputeViewGeometry(x, z, width, height, zoom, &g))
        return;
    if (int64_t(width) * int64_t(height) > int64_t(PTRDIFF_MAX / 4))
        return;
    depth = std::clamp(depth, 0, 255);
    if (!LightPaletteBuilt)
        BuildLightPalette();

    const int64_t columns = g.countX + 1;
    const float total = float(columns * (g.countZ + 1));
    // Keeps the fraction below 1 even where float rounding of a huge grid would reach it.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    for (int64_t i = 0; i <= g.countZ; i++) {
        for (int64_t j = 0; j <= g.countX; j++) {
            const float fraction = std::min(float(i * columns + j) / total, belowOne);
            const uint8_t *image = GetChunkImage(world, int32_t(g.cx + j), int32_t(g.cz + i), depth,
                                                 uint32_t(flags), progress, fraction);
            BlitChunk(j * g.tile - g.ox, i * g.tile - g.oz, image, bits, zoom, width, height);
        }
    }
}
