#include "reference_renderer.h"

#include "render/chunk_renderer.h"

#include "gelvane.h"
#include "render/palette.h"

#include <bit>
#include <cstring>

namespace
{

// The switches the renderer derives from a RenderFlags word.
struct RenderOptions {
    int depth;
    bool cave;
    bool hide;
    bool shade;
    bool lit;
    bool spawn;
    bool seedSelected;
};

// What the scan of one column produced.
struct ColumnColor {
    int r;
    int g;
    int b;
    int stopHeight; // y at which the scan ended, -1 when it ran below 0
};

int BlockIndex(int x, int y, int z)
{
    return y * 256 + z * 16 + x;
}

// A monster can spawn on a full block in the dark with two free cells above it, the
// upper of which may hold a liquid.
bool CanSpawnOn(const ChunkData *chunk, int x, int y, int z, int id, int lightAbove)
{
    if (BlockTable[id].flags != 0 || lightAbove >= 8 || y >= 250)
        return false;
    const int above = ChunkBlock(chunk, BlockIndex(x, y + 1, z));
    const int twoAbove = ChunkBlock(chunk, BlockIndex(x, y + 2, z));
    return (BlockTable[above].flags & 7) == BF_TRANSPARENT &&
           (BlockTable[twoAbove].flags & 3) == BF_TRANSPARENT;
}

// Byte i of a word read from memory is column i of its eight.
static_assert(std::endian::native == std::endian::little);

// The top bit of each byte of w that is not 0.
uint64_t NonZeroBytes(uint64_t w)
{
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    return (((w & low7) + low7) | w) & ~low7;
}

// Finds, for every column, the highest block that is not air at or below the depth, or
// -1 for a column of air. Layers are read whole, eight columns to a word, and sections of
// air passed over, which costs far less than walking each column through the air above
// the ground.
void FindColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT])
{
    constexpr int words = CHUNK_COLUMN_COUNT / 8;
    uint64_t open[words]; // the top bit of byte i of word w: column w * 8 + i is still open
    for (int w = 0; w < words; w++)
        open[w] = 0x8080808080808080ull;
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        tops[c] = -1;
    for (int y = depth; y >= 0; y--) {
        const uint8_t *section = chunk->blockSections[y >> 4];
        if (section == EmptySection) {
            y &= ~15;
            continue;
        }
        const uint8_t *layer = section + (y & 15) * CHUNK_COLUMN_COUNT;
        uint64_t stillOpen = 0;
        for (int w = 0; w < words; w++) {
            uint64_t bytes;
            memcpy(&bytes, layer + w * 8, 8);
            const uint64_t nonZero = NonZeroBytes(bytes);
            for (uint64_t found = open[w] & nonZero; found != 0; found &= found - 1)
                tops[w * 8 + std::countr_zero(found) / 8] = int16_t(y);
            open[w] &= ~nonZero;
            stillOpen |= open[w];
        }
        if (stillOpen == 0)
            return;
    }
}

// Finds where a scan that no longer changes the colour stops: the first block at or below
// y that is opaque and, when obscured blocks are hidden, exposed; -1 when none is.
int FindStopBelow(const ChunkData *chunk, int x, int z, int y, bool exposed, bool hide)
{
    const int column = z * 16 + x;
    for (; y >= 0; y--) {
        const uint8_t *section = chunk->blockSections[y >> 4];
        if (section == EmptySection) {
            exposed = true;
            y &= ~15;
            continue;
        }
        const int id = section[(y & 15) * CHUNK_COLUMN_COUNT + column];
        if (id == 0 || id == 9)
            exposed = true;
        if (id == 0 || (hide && !exposed) || id >= BLOCK_TYPE_COUNT)
            continue;
        if (BlockTable[id].alpha == 1.0)
            return y;
    }
    return -1;
}

// Walks the column down from the depth, blending translucent blocks front to back until
// an opaque block (or a spawn mark) ends it. prevHeight is the stop height of the column
// to the west, -1 for none; the first drawn block starts a chain when there is none. top
// is the column's highest block that is not air: the air above it only exposes it.
ColumnColor ScanColumn(const ChunkData *chunk, int x, int z, int prevHeight, int top,
                       const RenderOptions &opt)
{
    ColumnColor out = {0, 0, 0, -1};
    double opacity = 0.0;
    bool exposed = opt.depth == 255 || top < opt.depth;

    for (int y = top; y >= 0; y--) {
        // A section of air only exposes what lies below it: pass over its remaining layers.
        if (chunk->blockSections[y >> 4] == EmptySection) {
            exposed = true;
            y &= ~15;
            continue;
        }
        const int index = BlockIndex(x, y, z);
        const int id = ChunkBlock(chunk, index);
        if (id == 0) {
            exposed = true;
            continue;
        }
        if (id == 9)
            exposed = true;
        if (opt.hide && !exposed)
            continue;
        if (id >= BLOCK_TYPE_COUNT)
            continue;
        const double alpha = BlockTable[id].alpha;
        if (alpha == 0.0)
            continue;

        int level = DEFAULT_LIGHT_LEVEL;
        int lightAbove = 0;
        if ((opt.lit || opt.spawn) && y < 255)
            lightAbove = ChunkLight(chunk, index + 256);
        if (opt.spawn && CanSpawnOn(chunk, x, y, z, id, lightAbove)) {
            out.r = 255;
            out.g = 0;
            out.b = 255;
            out.stopHeight = y;
            break;
        }
        if (opt.lit)
            level = lightAbove;

        // Relief: a block higher than the column to its west is lighter, a lower one darker.
        if (prevHeight == -1)
            prevHeight = y;
        else if (prevHeight < y)
            level += 2;
        else if (prevHeight > y)
            level -= 5;
        if (level >= 15)
            level = 15;
        if (level <= 1)
            level = 1;

        const uint32_t c = LightPalette[id][level];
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

// Darkens a column by how far below the depth its scan stopped.
void ShadeByDepth(ColumnColor &col, int depth)
{
    const int q = (256 - depth) / 10;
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
    if (id == 17 || id == 18) {
        while (id == 17 || id == 18 || id == 0) {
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
        if (id == 0)
            airSeen = true;
        else if (airSeen && id < BLOCK_TYPE_COUNT && BlockTable[id].alpha != 0.0) {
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

RenderOptions OptionsOf(int depth, uint32_t flags, bool seedSelected)
{
    RenderOptions opt;
    opt.depth = depth;
    opt.cave = (flags & RF_CAVE) != 0;
    opt.hide = (flags & RF_HIDE_OBSCURED) != 0;
    opt.shade = (flags & RF_DEPTH_SHADING) != 0;
    opt.lit = (flags & RF_LIGHTING) != 0;
    opt.spawn = (flags & RF_MOB_SPAWN) != 0 && (flags & (RF_NETHER | RF_END)) == 0;
    opt.seedSelected = seedSelected;
    return opt;
}

// Scans, shades and stores column (x, z); returns its stop height for the next column.
int RenderColumn(ChunkData *chunk, int x, int z, int prevHeight, int top, const RenderOptions &opt)
{
    ColumnColor col = ScanColumn(chunk, x, z, prevHeight, top, opt);
    if (opt.shade)
        ShadeByDepth(col, opt.depth);
    if (opt.seedSelected && (opt.depth <= 16 || x == 0 || x == 15 || z == 0 || z == 15))
        col.g = col.g + 20 >= 255 ? 255 : col.g + 20;
    if (opt.cave)
        ShadeByCave(chunk, x, z, col);

    uint8_t *pixel = chunk->image + (z * 16 + x) * 4;
    pixel[0] = uint8_t(col.r);
    pixel[1] = uint8_t(col.g);
    pixel[2] = uint8_t(col.b);
    pixel[3] = 255;
    chunk->heightMap[z * 16 + x] = uint8_t(col.stopHeight);
    return col.stopHeight;
}

} // namespace

void ReferenceRenderChunk(ChunkData *chunk, const uint8_t *westHeights, int depth, uint32_t flags,
                          bool seedSelected)
{
    const RenderOptions opt = OptionsOf(depth, flags, seedSelected);
    int16_t tops[CHUNK_COLUMN_COUNT];
    FindColumnTops(chunk, depth, tops);
    // Rows run west to east because each column is shaded against the one before it.
    for (int z = 0; z < 16; z++) {
        int prevHeight = westHeights ? westHeights[z * 16 + 15] : -1;
        for (int x = 0; x < 16; x++)
            prevHeight = RenderColumn(chunk, x, z, prevHeight, tops[z * 16 + x], opt);
    }
}

// Where a scan stops does not depend on the column to the west, which only shifts light
// levels; so the neighbour reaches no further than column 0 of each row.
void ReferenceRenderWestColumn(ChunkData *chunk, const uint8_t *westHeights, int depth,
                               uint32_t flags, bool seedSelected)
{
    const RenderOptions opt = OptionsOf(depth, flags, seedSelected);
    for (int z = 0; z < 16; z++) // 16 columns: a scan from the depth costs less than the tops
        RenderColumn(chunk, 0, z, westHeights ? westHeights[z * 16 + 15] : -1, depth, opt);
}
