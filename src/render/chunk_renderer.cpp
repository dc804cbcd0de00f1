#include "render/chunk_renderer.h"

#include "gelvane.h"
#include "render/palette.h"
#include "world/prefetch.h"

#include <algorithm>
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

constexpr int PREFETCH_LAYERS = 8; // how far ahead of a walk down the layers are asked for

// Asks the memory for layer y of the chunk.
void PrefetchLayer(const ChunkData *chunk, int y)
{
    const uint8_t *layer = chunk->blockSections[y >> 4] + (y & 15) * CHUNK_COLUMN_COUNT;
    for (int line = 0; line < CHUNK_COLUMN_COUNT; line += 64)
        PrefetchRead(layer + line);
}

// Finds, for every column, the highest block that is not air at or below the depth and
// its id, or -1 and 0 for a column of air. Layers are read whole, eight columns to a word,
// and sections of air passed over, which costs far less than walking each column through
// the air above the ground; the heights and ids found are merged into words of eight
// without a branch.
void FindColumnTops(const ChunkData *chunk, int depth, int16_t (&tops)[CHUNK_COLUMN_COUNT],
                    uint8_t (&topIds)[CHUNK_COLUMN_COUNT])
{
    constexpr int words = CHUNK_COLUMN_COUNT / 8;
    uint64_t open[words];  // the top bit of byte i of word w: column w * 8 + i is still open
    uint64_t found[words]; // byte i of word w: the top of column w * 8 + i once it is closed
    uint64_t ids[words];   // byte i of word w: the block at that top
    for (int w = 0; w < words; w++) {
        open[w] = 0x8080808080808080ull;
        found[w] = 0;
        ids[w] = 0;
    }
    bool asked = false; // whether the layers just below y have been asked for
    for (int y = depth; y >= 0; y--) {
        const uint8_t *section = chunk->blockSections[y >> 4];
        if (section == EmptySection) {
            asked = false;
            y &= ~15;
            continue;
        }
        const uint8_t *layer = section + (y & 15) * CHUNK_COLUMN_COUNT;
        // Layers further down are asked for early: read one by one, each would be a miss.
        const int last = std::max(0, y - PREFETCH_LAYERS);
        for (int below = asked ? last : y - 1; below >= last; below--)
            PrefetchLayer(chunk, below);
        asked = true;
        const uint64_t height = 0x0101010101010101ull * uint64_t(y);
        uint64_t stillOpen = 0;
        for (int w = 0; w < words; w++) {
            uint64_t bytes;
            memcpy(&bytes, layer + w * 8, 8);
            const uint64_t nonZero = NonZeroBytes(bytes);
            const uint64_t closing = ((open[w] & nonZero) >> 7) * 0xff;
            found[w] |= height & closing;
            ids[w] |= bytes & closing;
            open[w] &= ~nonZero;
            stillOpen |= open[w];
        }
        if (stillOpen == 0)
            break;
    }
    uint8_t openBytes[CHUNK_COLUMN_COUNT], foundBytes[CHUNK_COLUMN_COUNT];
    memcpy(openBytes, open, sizeof openBytes);
    memcpy(foundBytes, found, sizeof foundBytes);
    memcpy(topIds, ids, sizeof topIds);
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        tops[c] = openBytes[c] != 0 ? int16_t(-1) : int16_t(foundBytes[c]);
}

// Relief: a block higher than the column to its west is lighter, a lower one darker.
int ReliefLevel(int level, int westHeight, int y)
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
void BlendBlock(ColumnColor &out, double &opacity, uint32_t c, double alpha)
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

        if (prevHeight == -1)
            prevHeight = y;
        level = ReliefLevel(level, prevHeight, y);

        BlendBlock(out, opacity, LightPalette[id][level], alpha);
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

// What a scan without lighting, spawn marks or hidden blocks does with a block id.
enum : uint8_t { BLOCK_SKIPPED, BLOCK_BLENDED, BLOCK_OPAQUE };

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

void BuildPlainTables(PlainTables &tables)
{
    static_assert(BLOCK_SKIPPED == 0 && BLOCK_BLENDED == 1 && BLOCK_OPAQUE == 2);
    memset(tables.blockClass, BLOCK_SKIPPED, sizeof tables.blockClass);
    // A block is drawn unless its alpha is 0, and ends the scan when its alpha is 1.
    for (int id = 1; id < BLOCK_TYPE_COUNT; id++) {
        const double alpha = BlockTable[id].alpha;
        tables.blockClass[id] = uint8_t((alpha != 0.0) + (alpha == 1.0));
    }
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
    const double alpha = BlockTable[id].alpha;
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

// The first opaque block at or below y in the column, or -1.
int FindOpaqueBelow(const ChunkData *chunk, int column, int y, const uint8_t *blockClass)
{
    if (y < 0)
        return -1;
    for (int s = y >> 4, layer = y & 15;; s--, layer = 15) {
        const uint8_t *section = chunk->blockSections[s];
        if (section != EmptySection) {
            const uint8_t *blocks = section + column;
            for (; layer >= 0; layer--)
                if (blockClass[blocks[layer * CHUNK_COLUMN_COUNT]] == BLOCK_OPAQUE)
                    return s * 16 + layer;
        }
        if (s == 0)
            return -1;
    }
}

// The id of block y of the column, 0 <= y < 256.
uint8_t BlockAt(const ChunkData *chunk, int column, int y)
{
    return chunk->blockSections[y >> 4][(y & 15) * CHUNK_COLUMN_COUNT + column];
}

// Follows the blocks from y, the column's first drawn block, down the tree of runs to
// where the scan ends, and gives the colour and stop height; false, with out untouched,
// when the run meets a block it cannot follow (air or a skipped block, the bottom of the
// world, more than RUN_MAX blocks) or the tree is full.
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
        if (tables.blockClass[id] == BLOCK_SKIPPED)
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
            BlendBlock(blended, opacity, LightPalette[ids[i]][level], BlockTable[ids[i]].alpha);
        }
        run.color[k] = blended;
        run.known = uint16_t(run.known | 1u << k);
    }
    *out = run.color[k];
    out->stopHeight = run.end == RUN_ON_OPAQUE
                          ? below
                          : FindOpaqueBelow(chunk, column, below - 1, tables.blockClass);
    return true;
}

// The colour of opaque block id at y, the first drawn block of a column without lighting,
// over the western stop height westHeight: ReliefLevel from the default level, which
// never reaches its bounds, without a branch.
ColumnColor PlainOpaque(int id, int westHeight, int y)
{
    static_assert(DEFAULT_LIGHT_LEVEL + 2 <= 15 && DEFAULT_LIGHT_LEVEL - 5 >= 1);
    const int level = DEFAULT_LIGHT_LEVEL + 2 * (westHeight < y) - 5 * (westHeight > y);
    const uint32_t c = LightPalette[id][level];
    return {int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), y};
}

// ScanColumn without lighting, spawn marks or hidden blocks: an opaque first block is the
// colour, and a run of blocks from a translucent one is looked up in the tree of runs; a
// column that the tree cannot follow is scanned in full. topId is the block at top.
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
            id = section[(y & 15) * CHUNK_COLUMN_COUNT + column];
        }
        const int kind = tables.blockClass[id];
        if (kind == BLOCK_SKIPPED)
            continue;
        const int westHeight = prevHeight == -1 ? y : prevHeight;
        if (kind == BLOCK_OPAQUE)
            return PlainOpaque(id, westHeight, y);
        ColumnColor out;
        if (ScanRun(chunk, column, y, westHeight, tables, &out))
            return out;
        return ScanColumn(chunk, x, z, prevHeight, y, opt);
    }
    return {0, 0, 0, -1};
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

// Asks for the layers below the lowest column top, which the scans of water and other
// translucent columns walk down through, all at once instead of one miss per layer.
void PrefetchBelowTops(const ChunkData *chunk, const int16_t (&tops)[CHUNK_COLUMN_COUNT])
{
    constexpr int layers = 24; // enough for the floor of most seas
    int lowest = 255;
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        lowest = std::min<int>(lowest, tops[c]);
    for (int y = lowest - 1; y >= 0 && y >= lowest - layers; y--)
        PrefetchLayer(chunk, y);
}

// Builds tables and returns it for a render that ScanPlain can do, null for any other.
PlainTables *PlainTablesFor(const RenderOptions &opt, PlainTables &tables)
{
    if (opt.lit || opt.spawn || opt.hide)
        return nullptr;
    BuildPlainTables(tables);
    return &tables;
}

// Shades and stores column (x, z); returns its stop height for the next column.
int StoreColumn(ChunkData *chunk, int x, int z, ColumnColor col, const RenderOptions &opt)
{
    if (opt.shade)
        ShadeByDepth(col, opt.depth);
    if (opt.seedSelected && (opt.depth <= 16 || x == 0 || x == 15 || z == 0 || z == 15))
        col.g = col.g + 20 >= 255 ? 255 : col.g + 20;
    if (opt.cave)
        ShadeByCave(chunk, x, z, col);

    const uint32_t pixel = uint32_t(uint8_t(col.r)) | uint32_t(uint8_t(col.g)) << 8 |
                           uint32_t(uint8_t(col.b)) << 16 | 0xffu << 24;
    memcpy(chunk->image + (z * 16 + x) * 4, &pixel, sizeof pixel);
    chunk->heightMap[z * 16 + x] = uint8_t(col.stopHeight);
    return col.stopHeight;
}

} // namespace

void RenderChunk(ChunkData *chunk, const uint8_t *westHeights, int depth, uint32_t flags,
                 bool seedSelected)
{
    const RenderOptions opt = OptionsOf(depth, flags, seedSelected);
    PlainTables tables;
    PlainTables *plain = PlainTablesFor(opt, tables);
    // The image and height map are written column by column; asked for now, their lines
    // arrive while the tops are found instead of holding up the stores.
    for (size_t line = 0; line < sizeof chunk->image; line += 64)
        PrefetchWrite(chunk->image + line);
    for (size_t line = 0; line < sizeof chunk->heightMap; line += 64)
        PrefetchWrite(chunk->heightMap + line);
    int16_t tops[CHUNK_COLUMN_COUNT];
    uint8_t topIds[CHUNK_COLUMN_COUNT];
    FindColumnTops(chunk, depth, tops, topIds);
    PrefetchBelowTops(chunk, tops);
    // Rows run west to east because each column is shaded against the one before it.
    for (int z = 0; z < 16; z++) {
        int prevHeight = westHeights ? westHeights[z * 16 + 15] : -1;
        for (int x = 0; x < 16; x++) {
            const int c = z * 16 + x, top = tops[c], id = topIds[c];
            ColumnColor col;
            if (!plain)
                col = ScanColumn(chunk, x, z, prevHeight, top, opt);
            else if (plain->blockClass[id] == BLOCK_OPAQUE) // most often: the top ends the scan
                col = PlainOpaque(id, prevHeight == -1 ? top : prevHeight, top);
            else
                col = ScanPlain(chunk, x, z, prevHeight, top, id, *plain, opt);
            prevHeight = StoreColumn(chunk, x, z, col, opt);
        }
    }
}

// Where a scan stops does not depend on the column to the west, which only shifts light
// levels; so the neighbour reaches no further than column 0 of each row.
void RenderWestColumn(ChunkData *chunk, const uint8_t *westHeights, int depth, uint32_t flags,
                      bool seedSelected)
{
    const RenderOptions opt = OptionsOf(depth, flags, seedSelected);
    PlainTables tables;
    PlainTables *plain = PlainTablesFor(opt, tables);
    for (int z = 0; z < 16; z++) { // 16 columns: a scan from the depth costs less than the tops
        const int column = z * 16;
        const int id = chunk->blockSections[depth >> 4][(depth & 15) * CHUNK_COLUMN_COUNT + column];
        const int prevHeight = westHeights ? westHeights[column + 15] : -1;
        const ColumnColor col = plain ? ScanPlain(chunk, 0, z, prevHeight, depth, id, *plain, opt)
                                      : ScanColumn(chunk, 0, z, prevHeight, depth, opt);
        StoreColumn(chunk, 0, z, col, opt);
    }
}
