// The rules that turn a column of blocks into a pixel: the scan down from the top that
// blends translucent blocks, relief, light, spawn marks, depth and cave shading. The
// plain fast path of plain_scan.h gives the same colours for the renders it covers.
#ifndef GELVANE_RENDER_RULES_H
#define GELVANE_RENDER_RULES_H

#include "render/chunk_renderer.h"
#include "world/chunk_data.h"

#include <cstdint>
#include <cstring>

// The switches the renderer derives from a RenderFlags word, and the depth and top of
// the chunk drawn in its own heights: y 0 is its bottom.
struct RenderOptions {
    int depth;
    int top;
    int bottomY; // the chunk's lowest y
    bool cave;
    bool hide;
    bool shade;
    bool lit;
    bool spawn;
    bool seedSelected;
    uint8_t kinds; // the KIND_ bits the render colours by: kinds, biome tints, or none
};

// What the scan of one column produced.
struct ColumnColor {
    int r;
    int g;
    int b;
    int stopHeight; // y at which the scan ended, -1 when it ran below 0
};

// The options of a render of chunk at depth (a y of any world), which a chunk clamps to
// its own bottom and top.
RenderOptions OptionsOf(const ChunkData *chunk, int depth, uint32_t flags, bool seedSelected);

// The stop height of the column of a western height map entry as prevHeight of a scan of
// chunk: a scan that met nothing counts as having stopped at the top.
int WestHeight(int16_t height, const RenderOptions &opt);

// Relief: a block higher than the column to its west is lighter, a lower one darker.
inline int ReliefLevel(int level, int westHeight, int y)
{
    if (westHeight < y)
        level += 2;
    else if (westHeight > y)
        level -= 5;
    if (level >= 15)
        level = 15;
    if (level <= 1)
        level = 1;
    return level;
}

// Adds colour c (0x00RRGGBB) of a block of the given alpha behind what the column holds;
// a block met while the opacity is still 0, as the first drawn one is, is taken whole.
inline void BlendBlock(ColumnColor &out, double &opacity, uint32_t c, double alpha)
{
    const int cr = int((c >> 16) & 0xff);
    const int cg = int((c >> 8) & 0xff);
    const int cb = int(c & 0xff);
    if (opacity == 0.0) {
        out.r = cr;
        out.g = cg;
        out.b = cb;
        opacity = alpha;
    } else {
        const double t = 1.0 - opacity;
        out.r += int(cr * t);
        out.g += int(cg * t);
        out.b += int(cb * t);
        opacity = opacity + t * alpha;
    }
}

// Walks the column down from the depth, blending translucent blocks front to back until
// an opaque block (or a spawn mark) ends it. prevHeight is the stop height of the column
// to the west, -1 for none; top is the column's highest block that is not air.
ColumnColor ScanColumn(const ChunkData *chunk, int x, int z, int prevHeight, int top,
                       const RenderOptions &opt);

// Shades and stores column (x, z); returns its stop height for the next column.
int StoreColumn(ChunkData *chunk, int x, int z, ColumnColor col, const RenderOptions &opt);

// Whether StoreColumn changes a colour before it stores it: depth, seed or cave shading.
inline bool ShadesColumns(const RenderOptions &opt)
{
    return opt.shade || opt.seedSelected || opt.cave;
}

// StoreColumn of a render that ShadesColumns says leaves colours as they are.
inline int StoreUnshaded(ChunkData *chunk, int column, ColumnColor col, int bottomY)
{
    const uint32_t pixel = uint32_t(uint8_t(col.r)) | uint32_t(uint8_t(col.g)) << 8 |
                           uint32_t(uint8_t(col.b)) << 16 | 0xffu << 24;
    memcpy(chunk->image + column * 4, &pixel, sizeof pixel);
    chunk->heightMap[column] = col.stopHeight < 0 ? HEIGHT_NONE : int16_t(col.stopHeight + bottomY);
    return col.stopHeight;
}

#endif
