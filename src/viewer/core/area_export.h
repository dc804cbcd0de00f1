// Export of an area of the map as one picture, drawn by DrawMap in strips of whole tile
// rows, so that a large picture never needs one huge call and can be cancelled between
// strips.
#ifndef GELVANE_VIEWER_AREA_EXPORT_H
#define GELVANE_VIEWER_AREA_EXPORT_H

#include <cstdint>
#include <string>

// The largest picture an export makes: sides and pixels.
constexpr int EXPORT_MAX_SIDE = 32768;
constexpr int64_t EXPORT_MAX_PIXELS = int64_t(1) << 27;

// An area widened to whole chunks, and the picture it makes at zoom.
struct AreaExport {
    int64_t chunkX, chunkZ;   // the area's north-west chunk
    int64_t chunksX, chunksZ; // its size in chunks
    double zoom;              // a multiple of 1/16, so that a chunk takes whole pixels
    int tile;                 // pixels per chunk side
    int width, height;        // the picture
    int stripHeight;          // pixel rows per strip, whole tiles
};

// Plans the export of blocks x1..x2 by z1..z2 (inclusive, in either order) at zoom. Returns
// false, with error set, for a zoom that is not a multiple of 1/16 from 1/16 to 10, or a
// picture larger than the limits.
bool PlanAreaExport(int x1, int z1, int x2, int z2, double zoom, AreaExport *plan,
                    std::string *error);

// One DrawMap call of an export: the centre and size that draw rows y to y + height - 1.
struct ExportStrip {
    double centerX, centerZ;
    int y, height;
};

int StripCount(const AreaExport &plan);
ExportStrip StripAt(const AreaExport &plan, int index);

// Reads "x1 z1 x2 z2 zoom" (numbers separated by blanks or commas) as an export asks for
// it; false for text that holds anything else.
bool ParseAreaText(const std::string &text, int *x1, int *z1, int *x2, int *z2, double *zoom);

#endif
