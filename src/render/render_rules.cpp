#include "render/render_rules.h"

#include "gelvane.h"
#include "library_state.h"
#include "render/block_ids.h"
#include "render/block_kinds.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr BlockInfo (&blockTable)[BLOCK_ROW_COUNT] = Library.palette.blockTable;

int BlockIndex(int x, int y, int z)
{
    return y * 256 + z * 16 + x;
}

// A monster can spawn on a full block in the dark with two free cells above it, the
// upper of which may hold a liquid.
bool CanSpawnOn(const ChunkData *chunk, int x, int y, int z, int id, int lightAbove, int top)
{
    if (blockTable[id].flags != 0 || lightAbove >= 8 || y >= top - 5)
        return false;
    const int above = ChunkBlock(chunk, BlockIndex(x, y + 1, z));
    const int twoAbove = ChunkBlock(chunk, BlockIndex(x, y + 2, z));
    return (blockTable[above].flags & BF_CELL_FILL) == BF_TRANSPARENT &&
           (blockTable[twoAbove].flags & BF_CELL_BODY) == BF_TRANSPARENT;
}

// Finds where a scan that no longer changes the colour stops: the first block at or below
// y that is opaque and, when obscured blocks are hidden, exposed; -1 when none is.
int FindStopBelow(const ChunkData *chunk, int x, int z, int y, bool exposed, bool hide)
{
    const int column = z * 16 + x;
    int section = -1; // the section of y and its high id bytes, looked up once for its blocks
    const uint8_t *blocks = nullptr;
    HighBytes high{};
    for (; y >= 0; y--) {
        if (y >> 4 != section) {
            section = y >> 4;
            blocks = chunk->blockSections[section];
            high = ChunkHighBytes(chunk, section);
        }
        if (blocks == EmptySection) {
            exposed = true;
            y &= ~15;
            continue;
        }
        const int at = (y & 15) * CHUNK_COLUMN_COUNT + column;
        int id = blocks[at];
        if (high.plane)
            id |= HighByteAt(high, at) << 8;
        if (id == BLOCK_AIR || id == BLOCK_WATER)
            exposed = true;
        if (id == BLOCK_AIR || (hide && !exposed))
            continue;
        if (blockTable[id].alpha == 1.0)
            return y;
    }
    return -1;
}

// Darkens a column by how far below the depth its scan stopped.
void ShadeByDepth(ColumnColor &col, int depth, int top)
{
    const int q = (top + 1 - depth) / 10;
    const int num = col.stopHeight - q + 50;
    const int den = depth - q + 50;
    col.r = col.r * num / den;
    col.g = col.g * num / den;
    col.b = col.b * num / den;
}

// Scales a column by its distance to the floor of the first cave below it; trees are
// looked through so that a forest shows the caves under its ground.
void ShadeByCave(const ChunkData *chunk, int x, int z, ColumnColor &col)
{
    int y = col.stopHeight;
    if (y < 1)
        return;
    int id = ChunkBlock(chunk, BlockIndex(x, y, z));
    if (id == BLOCK_WOOD || id == BLOCK_LEAVES) {
        while (id == BLOCK_WOOD || id == BLOCK_LEAVES || id == BLOCK_AIR) {
            y--;
            if (y < 1)
                return;
            id = ChunkBlock(chunk, BlockIndex(x, y, z));
        }
    }

    bool airSeen = false;
    int floor = -1;
    for (; y >= 1; y--) {
        id = ChunkBlock(chunk, BlockIndex(x, y, z));
        if (id == BLOCK_AIR)
            airSeen = true;
        else if (airSeen && blockTable[id].alpha != 0.0) {
            floor = y;
            break;
        }
    }
    if (floor < 0)
        return;

    const int factor = col.stopHeight - floor + 10;
    col.r = col.r * factor / 138;
    col.g = col.g * factor / 138;
    col.b = col.b * factor / 138;
    if (col.r > 255)
        col.r = 255;
    if (col.g > 255)
        col.g = 255;
    if (col.b > 255)
        col.b = 255;
}

} // namespace

RenderOptions OptionsOf(const ChunkData *chunk, int depth, uint32_t flags, bool seedSelected)
{
    RenderOptions opt;
    opt.bottomY = chunk->bottomY;
    opt.top = ChunkTop(chunk) - chunk->bottomY;
    opt.depth = std::clamp(depth, int(chunk->bottomY), ChunkTop(chunk)) - chunk->bottomY;
    opt.cave = (flags & RF_CAVE) != 0;
    opt.hide = (flags & RF_HIDE_OBSCURED) != 0;
    opt.shade = (flags & RF_DEPTH_SHADING) != 0;
    opt.lit = (flags & RF_LIGHTING) != 0;
    opt.spawn = (flags & RF_MOB_SPAWN) != 0 && (flags & (RF_NETHER | RF_END)) == 0;
    opt.seedSelected = seedSelected;
    opt.kinds = KindMaskOf(flags);
    return opt;
}

// The first drawn block starts a relief chain when there is no column to the west; the
// air above top only exposes it.
ColumnColor ScanColumn(const ChunkData *chunk, int x, int z, int prevHeight, int top,
                       const RenderOptions &opt)
{
    ColumnColor out = {0, 0, 0, -1};
    double opacity = 0.0;
    bool exposed = opt.depth == opt.top || top < opt.depth;
    // The section of y and its high id bytes, looked up once for its blocks.
    int section = -1;
    const uint8_t *blocks = nullptr;
    HighBytes high{};

    for (int y = top; y >= 0; y--) {
        if (y >> 4 != section) {
            section = y >> 4;
            blocks = chunk->blockSections[section];
            high = ChunkHighBytes(chunk, section);
        }
        // A section of air only exposes what lies below it: pass over its remaining layers.
        if (blocks == EmptySection) {
            exposed = true;
            y &= ~15;
            continue;
        }
        const int index = BlockIndex(x, y, z), at = index & (SECTION_BLOCKS - 1);
        const int id = high.plane ? blocks[at] | HighByteAt(high, at) << 8 : blocks[at];
        if (id == BLOCK_AIR) {
            exposed = true;
            continue;
        }
        if (id == BLOCK_WATER)
            exposed = true;
        if (opt.hide && !exposed)
            continue;
        // A block coloured by its kind or biome takes the kind's alpha too.
        const bool byKind = opt.kinds && (Library.palette.kindBits[id] & opt.kinds);
        double alpha = blockTable[id].alpha;
        const uint32_t kindColor =
            byKind ? KindColor(chunk, index, id, blockTable[id], opt.kinds, &alpha) : 0;
        if (alpha == 0.0)
            continue;

        int level = DEFAULT_LIGHT_LEVEL;
        int lightAbove = 0;
        if ((opt.lit || opt.spawn) && y < opt.top)
            lightAbove = ChunkLight(chunk, index + 256);
        if (opt.spawn && CanSpawnOn(chunk, x, y, z, id, lightAbove, opt.top)) {
            out.r = 255;
            out.g = 0;
            out.b = 255;
            out.stopHeight = y;
            break;
        }
        if (opt.lit)
            level = lightAbove;

        if (prevHeight == -1)
            prevHeight = y;
        level = ReliefLevel(level, prevHeight, y);

        const uint32_t c =
            byKind ? LightColorAt(kindColor, level) : Library.palette.lightPalette[id][level];
        BlendBlock(out, opacity, c, alpha);
        if (alpha == 1.0) {
            out.stopHeight = y;
            break;
        }
        // Once the remaining weight is at most 1/256, no channel of at most 255 can gain a
        // whole unit, so without spawn marks only the stop height is left to find.
        if (!opt.spawn && 1.0 - opacity <= 1.0 / 256.0) {
            out.stopHeight = FindStopBelow(chunk, x, z, y - 1, exposed, opt.hide);
            break;
        }
    }
    return out;
}

int StoreColumn(ChunkData *chunk, int x, int z, ColumnColor col, const RenderOptions &opt)
{
    if (opt.shade)
        ShadeByDepth(col, opt.depth, opt.top);
    if (opt.seedSelected && (opt.depth <= 16 || x == 0 || x == 15 || z == 0 || z == 15))
        col.g = col.g + 20 >= 255 ? 255 : col.g + 20;
    if (opt.cave)
        ShadeByCave(chunk, x, z, col);
    return StoreUnshaded(chunk, z * 16 + x, col, opt.bottomY);
}

int WestHeight(int16_t height, const RenderOptions &opt)
{
    if (height == HEIGHT_NONE)
        return opt.top;
    // Below this chunk's bottom, a western stop is still lower than any of its blocks.
    return std::max(height - opt.bottomY, -2);
}
