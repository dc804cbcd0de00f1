#include "reference_renderer.h"

#include "gelvane.h"
#include "render/palette.h"

namespace
{

// The block ids and numbers the rules name, written here again so that a wrong value in
// the renderer's own names cannot reach the reference.
constexpr int AIR_ID = 0;
constexpr int STILL_WATER_ID = 9;
constexpr int WOOD_ID = 17;
constexpr int LEAVES_ID = 18;
constexpr int FIRST_UNDRAWN_ID = 4811; // ids past the last row (4810) have no colour
constexpr int PLAIN_LEVEL = 12;        // light level of a block drawn without lighting
constexpr int FLAG_TRANSPARENT = 1;    // the block flag of a cell a monster can stand in
constexpr int SPAWN_DARK_BELOW = 8;    // light levels below this let a monster spawn
constexpr int SPAWN_HIGHEST_Y = 249;   // no spawn marks above this height
constexpr int DEPTH_SHADE_OFFSET = 50;
constexpr int CAVE_OFFSET = 10;
constexpr int CAVE_DIVISOR = 138;

// The switches a RenderFlags word turns on.
struct Switches {
    bool cave, hide, shade, lit, spawn;
};

Switches SwitchesOf(uint32_t flags)
{
    Switches s;
    s.cave = flags & RF_CAVE;
    s.hide = flags & RF_HIDE_OBSCURED;
    s.shade = flags & RF_DEPTH_SHADING;
    s.lit = flags & RF_LIGHTING;
    s.spawn = (flags & RF_MOB_SPAWN) && !(flags & RF_NETHER) && !(flags & RF_END);
    return s;
}

// The id of a block, read from the record as it is laid out: a section's byte per block,
// then, for a chunk of named blocks, its names (where namePlanes has the section 4096 bytes
// if wholeNamePlanes has it too, else a table of 16 and 2048 nibbles; else 256) and its 64
// biome cells where biomeCells is set, then, where widePlanes has the
// section, the id's high bits: one per low byte where keyedHighPlanes has the section, a
// byte per block where wholeHighPlanes has it, else a table of 16 high bytes and a nibble per
// block that picks one (low nibble first).
int IdAt(const ChunkData *chunk, int x, int y, int z)
{
    const int s = y / 16, at = y % 16 * 256 + z * 16 + x;
    const uint8_t *section = chunk->blockSections[s];
    if ((chunk->widePlanes >> s & 1) == 0)
        return section[at];
    int high = 4096;
    if (chunk->namedBlocks)
        high += (chunk->namePlanes >> s & 1 ? chunk->wholeNamePlanes >> s & 1 ? 4096 : 16 + 2048
                                            : 256) +
                (chunk->biomeCells ? 64 : 0);
    if (chunk->keyedHighPlanes >> s & 1)
        return section[at] + 256 * section[high + section[at]];
    if (chunk->wholeHighPlanes >> s & 1)
        return section[at] + 256 * section[high + at];
    const int pick = (section[high + 16 + at / 2] >> (at % 2 * 4)) & 15;
    return section[at] + 256 * section[high + pick];
}

// The block light of the cell above (x, y, z); above the top of the world it is dark.
int LightAbove(const ChunkData *chunk, int x, int y, int z)
{
    return y == 255 ? 0 : ChunkLight(chunk, (y + 1) * 256 + z * 16 + x);
}

// Whether a monster could spawn on block id at (x, y, z): a full block, dark above, low
// enough, with an open cell above it and another, which may hold a liquid, above that.
bool SpawnsOn(const ChunkData *chunk, int x, int y, int z, int id, int light)
{
    if (BlockTable[id].flags != 0 || light >= SPAWN_DARK_BELOW || y > SPAWN_HIGHEST_Y)
        return false;
    const int32_t first = BlockTable[IdAt(chunk, x, y + 1, z)].flags;
    const int32_t second = BlockTable[IdAt(chunk, x, y + 2, z)].flags;
    return (first & 7) == FLAG_TRANSPARENT && (second & 3) == FLAG_TRANSPARENT;
}

// What one column comes to.
struct Column {
    uint8_t r = 0, g = 0, b = 0;
    int stopHeight = -1;
};

// Walks column (x, z) from the depth to the bottom. prevHeight is the running previous
// height of the row, which the first drawn block sets when it is -1.
Column ScanColumn(const ChunkData *chunk, int x, int z, int depth, const Switches &s,
                  int &prevHeight)
{
    Column col;
    double opacity = 0.0;
    bool exposed = depth == 255;
    for (int y = depth; y >= 0; y--) {
        const int id = IdAt(chunk, x, y, z);
        if (id == AIR_ID) {
            exposed = true;
            continue;
        }
        if (id == STILL_WATER_ID)
            exposed = true;
        if (s.hide && !exposed)
            continue;
        if (id >= FIRST_UNDRAWN_ID)
            continue;
        const double alpha = BlockTable[id].alpha;
        if (alpha == 0.0)
            continue;

        const int light = s.lit || s.spawn ? LightAbove(chunk, x, y, z) : 0;
        if (s.spawn && SpawnsOn(chunk, x, y, z, id, light)) {
            col.r = 255;
            col.g = 0;
            col.b = 255;
            col.stopHeight = y;
            return col;
        }
        int level = s.lit ? light : PLAIN_LEVEL;
        if (prevHeight == -1)
            prevHeight = y;
        else if (prevHeight < y)
            level = level + 2;
        else if (prevHeight > y)
            level = level - 5;
        level = level >= 15 ? 15 : level <= 1 ? 1 : level;

        const uint32_t c = LightPalette[id][level];
        const uint8_t red = uint8_t(c >> 16), green = uint8_t(c >> 8), blue = uint8_t(c);
        if (opacity == 0.0) {
            col.r = red;
            col.g = green;
            col.b = blue;
            opacity = alpha;
        } else {
            const double rest = 1.0 - opacity;
            col.r = uint8_t(col.r + int(red * rest));
            col.g = uint8_t(col.g + int(green * rest));
            col.b = uint8_t(col.b + int(blue * rest));
            opacity += rest * alpha;
        }
        if (alpha == 1.0) {
            col.stopHeight = y;
            return col;
        }
    }
    return col;
}

// The height of the first cave floor under the column's stop, looking through a tree that
// stands on the ground; -1 when there is none.
int CaveFloor(const ChunkData *chunk, int x, int z, int stopHeight)
{
    int y = stopHeight;
    if (y < 1)
        return -1;
    int id = IdAt(chunk, x, y, z);
    if (id == WOOD_ID || id == LEAVES_ID) {
        while (id == WOOD_ID || id == LEAVES_ID || id == AIR_ID) {
            if (--y < 1)
                return -1;
            id = IdAt(chunk, x, y, z);
        }
    }
    bool airSeen = false;
    for (; y >= 1; y--) {
        id = IdAt(chunk, x, y, z);
        if (id == AIR_ID)
            airSeen = true;
        else if (airSeen && id < FIRST_UNDRAWN_ID && BlockTable[id].alpha != 0.0)
            return y;
    }
    return -1;
}

uint8_t Scaled(uint8_t channel, int numerator, int denominator)
{
    const int v = channel * numerator / denominator;
    return uint8_t(v > 255 ? 255 : v);
}

} // namespace

void ReferenceRenderChunk(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                          bool seedSelected)
{
    const Switches s = SwitchesOf(flags);
    for (int z = 0; z < 16; z++) {
        // A western scan that met nothing stands for a stop at the top.
        const int west = westHeights == nullptr ? -1 : westHeights[z * 16 + 15];
        int prevHeight = west == HEIGHT_NONE ? 255 : west;
        for (int x = 0; x < 16; x++) {
            Column col = ScanColumn(chunk, x, z, depth, s, prevHeight);
            prevHeight = col.stopHeight;

            if (s.shade) {
                const int q = (256 - depth) / 10;
                const int num = col.stopHeight - q + DEPTH_SHADE_OFFSET;
                const int den = depth - q + DEPTH_SHADE_OFFSET;
                col.r = Scaled(col.r, num, den);
                col.g = Scaled(col.g, num, den);
                col.b = Scaled(col.b, num, den);
            }
            const bool border = x == 0 || x == 15 || z == 0 || z == 15;
            if (seedSelected && (depth <= 16 || border))
                col.g = col.g + 20 >= 255 ? 255 : uint8_t(col.g + 20);
            if (s.cave) {
                const int floor = CaveFloor(chunk, x, z, col.stopHeight);
                if (floor >= 0) {
                    const int factor = col.stopHeight - floor + CAVE_OFFSET;
                    col.r = Scaled(col.r, factor, CAVE_DIVISOR);
                    col.g = Scaled(col.g, factor, CAVE_DIVISOR);
                    col.b = Scaled(col.b, factor, CAVE_DIVISOR);
                }
            }

            uint8_t *pixel = chunk->image + (z * 16 + x) * 4;
            pixel[0] = col.r;
            pixel[1] = col.g;
            pixel[2] = col.b;
            pixel[3] = 255;
            chunk->heightMap[z * 16 + x] =
                col.stopHeight < 0 ? HEIGHT_NONE : int16_t(col.stopHeight);
        }
    }
}
