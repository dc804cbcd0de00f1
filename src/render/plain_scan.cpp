#include "render/plain_scan.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr BlockInfo (&blockTable)[BLOCK_ROW_COUNT] = Library.palette.blockTable;
constexpr uint32_t (&lightPalette)[BLOCK_ROW_COUNT][LIGHT_LEVEL_COUNT] =
    Library.palette.lightPalette;

void BuildPlainTables(PlainTables &tables, uint8_t kinds)
{
    // The palette's classes, which BuildLightPalette derives from the alphas of every row,
    // with air skipped whatever its row says, as every scan skips it.
    static_assert(BLOCK_SKIPPED == 0 && BLOCK_BLENDED == 1 && BLOCK_OPAQUE == 2);
    static_assert(BLOCK_TYPE_COUNT == BLOCK_TABLE_SIZE);
    const uint8_t *wideClass = Library.palette.wideClass, *kindBits = Library.palette.kindBits;
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++)
        tables.blockClass[id] =
            uint8_t(wideClass[id] | ((kindBits[id] & kinds) != 0 ? BLOCK_BY_KIND : 0));
    tables.blockClass[0] = BLOCK_SKIPPED;
    memset(tables.root, 0xff, sizeof tables.root); // every entry -1
    tables.nodeCount = 0;
    tables.pathLength = 0;
}

// The run that is parent (-1 for none) followed by block id, made on its first use with
// the opacity the scan reaches there; -1 when the tree is full.
int RunAfter(PlainTables &tables, int parent, int id)
{
    int16_t *link = parent < 0 ? &tables.root[id] : &tables.nodes[parent].child;
    for (int n = *link; n >= 0; n = tables.nodes[n].sibling)
        if (tables.nodes[n].id == id)
            return n;
    if (tables.nodeCount == RUN_NODES)
        return -1;
    const int n = tables.nodeCount++;
    RunNode &node = tables.nodes[n];
    const double alpha = blockTable[id].alpha;
    ColumnColor unused = {0, 0, 0, -1};
    node.opacity = parent < 0 ? 0.0 : tables.nodes[parent].opacity;
    BlendBlock(unused, node.opacity, 0, alpha);
    node.child = -1;
    node.sibling = parent < 0 ? int16_t(-1) : *link;
    node.id = uint8_t(id);
    node.length = uint8_t(parent < 0 ? 1 : tables.nodes[parent].length + 1);
    node.end = alpha == 1.0                        ? RUN_ON_OPAQUE
               : 1.0 - node.opacity <= 1.0 / 256.0 ? RUN_SPENT
                                                   : RUN_OPEN;
    node.known = 0;
    *link = int16_t(n);
    return n;
}

// The first opaque block at or below y in the column, or -1; Wide for a chunk with
// sections of ids from 256 up.
template <bool Wide>
int FindOpaqueBelow(const ChunkData *chunk, int column, int y, const PlainTables &tables)
{
    if (y < 0)
        return -1;
    for (int s = y >> 4, layer = y & 15;; s--, layer = 15) {
        const uint8_t *section = chunk->blockSections[s];
        const HighBytes high = Wide ? ChunkHighBytes(chunk, s) : HighBytes{};
        if (high.plane) {
            for (; layer >= 0; layer--) {
                const int at = layer * CHUNK_COLUMN_COUNT + column;
                if ((PlainClass(tables, section[at] | HighByteAt(high, at) << 8) &
                     ~BLOCK_BY_KIND) == BLOCK_OPAQUE)
                    return s * 16 + layer;
            }
        } else if (section != EmptySection) {
            const uint8_t *blocks = section + column;
            for (; layer >= 0; layer--)
                if ((tables.blockClass[blocks[layer * CHUNK_COLUMN_COUNT]] & ~BLOCK_BY_KIND) ==
                    BLOCK_OPAQUE)
                    return s * 16 + layer;
        }
        if (s == 0)
            return -1;
    }
}

// The id of block y of the column, 0 <= y, in a section without high id bytes.
uint8_t BlockAt(const ChunkData *chunk, int column, int y)
{
    return chunk->blockSections[y >> 4][(y & 15) * CHUNK_COLUMN_COUNT + column];
}

// Whether the sections a run from y reaches, RUN_MAX blocks down, all have ids below 256,
// as the tree of runs takes them.
bool RunIsNarrow(const ChunkData *chunk, int y)
{
    const uint32_t reached = 1u << (y >> 4) | 1u << (std::max(0, y - RUN_MAX) >> 4);
    return (chunk->widePlanes & reached) == 0;
}

// Follows the blocks from y, the column's first drawn block, down the tree of runs to
// where the scan ends, and gives the colour and stop height; false, with out untouched,
// when the run meets a block it cannot follow (air or a skipped block, the bottom of the
// world, more than RUN_MAX blocks) or the tree is full.
template <bool Wide>
bool ScanRun(const ChunkData *chunk, int column, int y, int westHeight, PlainTables &tables,
             ColumnColor *out)
{
    uint8_t *ids = tables.pathIds;
    const int known = std::min(tables.pathLength, y + 1);
    int same = 0;
    // Most often the whole path matches: where it lies in one section, that is checked
    // without a branch per block.
    if (known <= (y & 15) + 1) {
        const uint8_t *blocks =
            chunk->blockSections[y >> 4] + (y & 15) * CHUNK_COLUMN_COUNT + column;
        unsigned differ = 0;
        for (int i = 0; i < known; i++)
            differ |= blocks[-i * CHUNK_COLUMN_COUNT] ^ ids[i];
        if (differ == 0)
            same = known;
    }
    // A run is shorter than a section, so it lies in at most two of them.
    for (bool matching = true; matching && same < known;) {
        const int from = y - same;
        const uint8_t *blocks = chunk->blockSections[from >> 4] + column;
        const int end = std::min(known, same + (from & 15) + 1);
        for (int layer = from & 15; same < end; same++, layer--) {
            if (blocks[layer * CHUNK_COLUMN_COUNT] != ids[same]) {
                matching = false;
                break;
            }
        }
    }
    tables.pathLength = same;
    int node = same > 0 ? tables.pathNodes[same - 1] : -1;
    int below = y - same + 1; // the lowest block followed
    while (node < 0 || tables.nodes[node].end == RUN_OPEN) {
        if (below == 0 || same == RUN_MAX)
            return false;
        below--;
        const int id = BlockAt(chunk, column, below);
        if (tables.blockClass[id] != BLOCK_BLENDED && tables.blockClass[id] != BLOCK_OPAQUE)
            return false;
        node = RunAfter(tables, node, id);
        if (node < 0)
            return false;
        ids[same] = uint8_t(id);
        tables.pathNodes[same] = int16_t(node);
        tables.pathLength = ++same;
    }
    RunNode &run = tables.nodes[node];
    const int k = std::clamp(y - westHeight, -1, int(run.length)) + 1;
    if ((run.known >> k & 1) == 0) {
        ColumnColor blended = {0, 0, 0, -1};
        double opacity = 0.0;
        for (int i = 0; i < run.length; i++) {
            const int level = ReliefLevel(DEFAULT_LIGHT_LEVEL, westHeight, y - i);
            BlendBlock(blended, opacity, lightPalette[ids[i]][level], blockTable[ids[i]].alpha);
        }
        run.color[k] = blended;
        run.known = uint16_t(run.known | 1u << k);
    }
    *out = run.color[k];
    out->stopHeight =
        run.end == RUN_ON_OPAQUE ? below : FindOpaqueBelow<Wide>(chunk, column, below - 1, tables);
    return true;
}

} // namespace

// Builds tables and returns it for a render that ScanPlain can do, null for any other.
PlainTables *PlainTablesFor(const RenderOptions &opt, PlainTables &tables)
{
    if (opt.lit || opt.spawn || opt.hide)
        return nullptr;
    BuildPlainTables(tables, opt.kinds);
    return &tables;
}

template <bool Wide>
ColumnColor ScanPlain(const ChunkData *chunk, int x, int z, int prevHeight, int top, int topId,
                      PlainTables &tables, const RenderOptions &opt)
{
    const int column = z * 16 + x;
    for (int y = top; y >= 0; y--) {
        int id = topId;
        if (y != top) {
            const uint8_t *section = chunk->blockSections[y >> 4];
            if (section == EmptySection) {
                y &= ~15;
                continue;
            }
            const int at = (y & 15) * CHUNK_COLUMN_COUNT + column;
            id = section[at];
            if (const HighBytes high = Wide ? ChunkHighBytes(chunk, y >> 4) : HighBytes{};
                high.plane)
                id |= HighByteAt(high, at) << 8;
        }
        const int kind = Wide ? PlainClass(tables, id) : tables.blockClass[id];
        if (kind == BLOCK_SKIPPED)
            continue;
        const int westHeight = prevHeight == -1 ? y : prevHeight;
        if (kind == BLOCK_OPAQUE)
            return PlainOpaque(id, westHeight, y);
        if (kind & BLOCK_BY_KIND)
            return ScanColumn(chunk, x, z, prevHeight, y, opt);
        ColumnColor out;
        if ((!Wide || RunIsNarrow(chunk, y)) &&
            ScanRun<Wide>(chunk, column, y, westHeight, tables, &out))
            return out;
        return ScanColumn(chunk, x, z, prevHeight, y, opt);
    }
    return {0, 0, 0, -1};
}

template ColumnColor ScanPlain<false>(const ChunkData *, int, int, int, int, int, PlainTables &,
                                      const RenderOptions &);
template ColumnColor ScanPlain<true>(const ChunkData *, int, int, int, int, int, PlainTables &,
                                     const RenderOptions &);
