/*
 * Turns two block corners and a zoom into a picture plan, then cuts that plan into strips.
 * ParseAreaText reads the numbers, PlanAreaExport checks them and fills the plan, and StripCount
 * and StripAt work from the plan alone. Those two divide by its fields, so they need a plan that
 * PlanAreaExport accepted.
 */
#include "area_export.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool PlanAreaExport(int x1, int z1, int x2, int z2, double zoom, AreaExport *plan,
                    std::string *error)
{
    const double sixteenths = zoom * 16.0;
    // The negated range also refuses NaN, which fails every comparison. A zoom of 1.5 gives 24
    // sixteenths and passes; 0.7 gives about 11.2 and fails.
    if (!(zoom >= 0.0625 && zoom <= 10.0) || sixteenths != std::floor(sixteenths)) {
        *error = "The zoom must be a multiple of 1/16 from 1/16 to 10.";
        return false;
    }
    // Floor division by 16: the chunk of a block.
    const auto chunkOf = [](int64_t block) { return block >> 4; };
    AreaExport p;
    p.chunkX = chunkOf(std::min(x1, x2));
    p.chunkZ = chunkOf(std::min(z1, z2));
    p.chunksX = chunkOf(std::max(x1, x2)) - p.chunkX + 1;
    p.chunksZ = chunkOf(std::max(z1, z2)) - p.chunkZ + 1;
    p.zoom = zoom;
    p.tile = int(sixteenths);
    const int64_t width = p.chunksX * p.tile;
    const int64_t height = p.chunksZ * p.tile;
    // The sides are tested first: once both pass, their product is at most 2^30 and cannot
    // overflow.
    if (width > EXPORT_MAX_SIDE || height > EXPORT_MAX_SIDE || width * height > EXPORT_MAX_PIXELS) {
        *error = "The picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels; choose a smaller area or zoom.";
        return false;
    }
    p.width = int(width);
    // A width of 4000 with tile 16 allows 262 pixel rows, cut to 16 tile rows, or 256 pixels.
    p.height = int(height);
    // About a million pixels per strip, in whole rows of tiles.
    const int rows = std::max(1, int(1048576 / std::max<int64_t>(width, 1)) / p.tile);
    p.stripHeight = std::min(p.height, rows * p.tile);
    *plan = p;
    return true;
}

int StripCount(const AreaExport &plan)
{
    return (plan.height + plan.stripHeight - 1) / plan.stripHeight;
}

ExportStrip StripAt(const AreaExport &plan, int index)
{
    ExportStrip strip;
    strip.y = index * plan.stripHeight;
    // The last strip may be shorter: height 608 in strips of 256 leaves 96 rows for index 2.
    strip.height = std::min(plan.stripHeight, plan.height - strip.y);
    // Sides of whole tiles make half a side an exact number of blocks, so DrawMap finds the
    // strip's edges on chunk borders without rounding.
    const double west = double(plan.chunkX * 16);
    const double north = double((plan.chunkZ + strip.y / plan.tile) * 16);
    strip.centerX = west + plan.width / (plan.zoom + plan.zoom);
    strip.centerZ = north + strip.height / (plan.zoom + plan.zoom);
    return strip;
}

bool ParseAreaText(const std::string &text, int *x1, int *z1, int *x2, int *z2, double *zoom)
{
    double v[5];
    size_t at = 0;
    for (double &value : v) {
        at = text.find_first_not_of(" \t,", at);
        if (at == std::string::npos)
            return false;
        size_t used = 0;
        std::string rest = text.substr(at);
        char *end = nullptr;
        value = std::strtod(rest.c_str(), &end);
        used = size_t(end - rest.c_str());
        if (used == 0 || !std::isfinite(value))
            return false;
        at += used;
    }
    if (text.find_first_not_of(" \t,", at) != std::string::npos)
        return false;
    // This must precede the casts below, since converting a double outside the range of int is
    // undefined.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[i]) > 30000000.0)
            return false;
    *x1 = int(std::floor(v[0]));
    *z1 = int(std::floor(v[1]));
    *x2 = int(std::floor(v[2]));
    *z2 = int(std::floor(v[3]));
    *zoom = v[4];
    return true;
}
