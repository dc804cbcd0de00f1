// The fast path of renders without lighting, spawn marks or hidden blocks: there a
// column's colour depends on its block ids and relief alone, so an opaque top is looked up
// and runs of translucent blocks are blended once per render and then looked up.
#ifndef GELVANE_PLAIN_SCAN_H
#define GELVANE_PLAIN_SCAN_H

#include "library_state.h"
#include "render/render_rules.h"

#include <cstdint>

// What a scan without lighting, spawn marks or hidden blocks does with a block id; a block
// coloured by its kind or biome, whose alpha may be its kind's, also has BLOCK_BY_KIND,
// and the scan of its column is left to ScanColumn.
enum : uint8_t { BLOCK_SKIPPED, BLOCK_BLENDED, BLOCK_OPAQUE, BLOCK_BY_KIND = 4 };

constexpr int RUN_MAX = 12;   // most blocks of a translucent run that are looked up whole
constexpr int RUN_NODES = 96; // distinct runs one render keeps

// Without lighting, spawn marks or hidden blocks, the colour of a column that starts with
// translucent blocks depends on their ids and the relief alone, and so does the opacity
// after each block: the distinct runs of a render form a tree by their blocks from the
// top, and each run's colour is blended once for each relief and then looked up.
struct RunNode {
    int16_t child;   // first run that extends this one by a block, -1 for none
    int16_t sibling; // next run that extends the same shorter one, -1 for none
    uint8_t id;      // the block this run ends with
    uint8_t length;  // blocks in the run, 1 to RUN_MAX
    uint8_t end;     // RUN_OPEN, or how the scan ends after the run's last block
    uint16_t known;  // bit k: color[k] has been blended
    double opacity;  // after the run's last block
    // The colour of the run from y over a western stop height h (y itself for none), at
    // k = min(max(y - h, -1), length) + 1, which fixes the relief of each of its blocks.
    ColumnColor color[RUN_MAX + 2];
};

// How a scan ends after the last block of a run.
enum : uint8_t {
    RUN_OPEN,      // not yet: the next block below decides
    RUN_SPENT,     // the remaining weight is at most 1/256: at the first opaque block below
    RUN_ON_OPAQUE, // the last block is opaque and ends the scan where it lies
};

// The lookups of one render, drawn from the live block table when the render starts, so
// that a palette change needs no notice and concurrent renders share nothing.
struct PlainTables {
    uint8_t blockClass[BLOCK_TABLE_SIZE];
    int16_t root[BLOCK_TABLE_SIZE]; // the run of one block id, -1 until it is met
    int nodeCount;
    RunNode nodes[RUN_NODES];
    // The blocks of the last run followed and its node after each, so that the next
    // column, most often alike, is checked against them without walking the tree.
    int pathLength;
    uint8_t pathIds[RUN_MAX];
    int16_t pathNodes[RUN_MAX];
};

// What a scan without lighting, spawn marks or hidden blocks does with block id: the
// render's class for ids below 256, the palette's for the rows above, which are never
// coloured by kind.
inline int PlainClass(const PlainTables &tables, int id)
{
    return id < BLOCK_TABLE_SIZE ? tables.blockClass[id] : Library.palette.wideClass[id];
}

// Builds tables and returns it for a render that ScanPlain can do, null for any other.
PlainTables *PlainTablesFor(const RenderOptions &opt, PlainTables &tables);

// The colour 0x00RRGGBB of opaque block id at y, the first drawn block of a column without
// lighting, over the western stop height westHeight: ReliefLevel from the default level,
// which never reaches its bounds, without a branch.
inline uint32_t PlainOpaqueColor(int id, int westHeight, int y)
{
    static_assert(DEFAULT_LIGHT_LEVEL + 2 <= 15 && DEFAULT_LIGHT_LEVEL - 5 >= 1);
    // Masks from the signs of the differences: a compiler turns comparisons into branches,
    // which the ups and downs of the ground defeat.
    const int lower = (westHeight - y) >> 31, higher = (y - westHeight) >> 31;
    const int level = DEFAULT_LIGHT_LEVEL + (lower & 2) - (higher & 5);
    return Library.palette.lightPalette[id][level];
}

// PlainOpaqueColor as the scan's result.
inline ColumnColor PlainOpaque(int id, int westHeight, int y)
{
    const uint32_t c = PlainOpaqueColor(id, westHeight, y);
    return {int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), y};
}

// ScanColumn without lighting, spawn marks or hidden blocks: an opaque first block is the
// colour, and a run of blocks from a translucent one is looked up in the tree of runs; a
// column that the tree cannot follow, or whose run reaches a section of ids from 256 up,
// is scanned in full. topId is the block at top. Wide for a chunk with sections of ids from
// 256 up; the other chunks pay nothing for them.
template <bool Wide>
ColumnColor ScanPlain(const ChunkData *chunk, int x, int z, int prevHeight, int top, int topId,
                      PlainTables &tables, const RenderOptions &opt);

#endif
