/*
 * Computes terrain from the seed and world position, so a chunk can be generated alone and still
 * join its neighbours. MakeOverworld must run first: it searches the natural terrain for a plaza
 * and fixes the spawn and plaza height. OverworldColumn bends the terrain towards that plaza, and
 * both column filling and tree planting work from its result. GenerateOverworldChunk fills and
 * carves the columns, plants trees over them and lets BuildSettlement overwrite what stands in its
 * place. The Overworld is only read during generation.
 */
#include "overworld.h"

#include "blocks.h"
#include "noise.h"
#include "settlement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sample
{

namespace
{

// Independent noise streams of one world.
enum Stream : uint64_t {
    // The values go into Salt, so inserting or reordering entries changes the terrain of an
    // existing seed. A value of 0 would leave the seed unaltered.
    CONTINENTS = 1,
    HILLS,
    MOUNTAINS,
    RIVERS,
    HEAT,
    RAIN,
    LAKES,
    FLOORS,
    CAVES,
    TUNNELS,
    ORES,
    DECOR,
    TREES,
    BEDROCK_NOISE,
};

uint64_t Salt(const Overworld &w, Stream s)
{
    return w.seed ^ uint64_t(s) * 0x9e3779b97f4a7c15ULL;
}

double Smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Gives 0 up to e0, 1 from e1 on and an eased rise between them; e0 and e1 must differ. Ramp(0.5,
// 0.75, 0.625) is 0.5.
double Ramp(double e0, double e1, double v)
{
    return Smooth(std::clamp((v - e0) / (e1 - e0), 0.0, 1.0));
}

// The terrain as nature made it, before the settlement levels its ground.
struct Natural {
    double height;
    double river; // 0 on a river's middle line, 1 and more away from rivers
    uint8_t biome;
};

// These are exactly the biomes PickBiome returns for a cold column, so a new cold biome there
// belongs here too, or it gets no ice and snow.
bool IsCold(uint8_t b)
{
    return b == FROZEN_OCEAN || b == FROZEN_RIVER || b == ICE_PLAINS || b == ICE_MOUNTAINS ||
           b == TAIGA;
}

bool IsWaterBiome(uint8_t b)
{
    return b == OCEAN || b == FROZEN_OCEAN || b == RIVER || b == FROZEN_RIVER;
}

// The first match wins, so the order matters. With height 60, river 2 and heat 0.5, rain 0.6 gives
// SWAMPLAND, while rain 0.5 falls through to BEACH.
uint8_t PickBiome(double h, double river, double heat, double rain)
{
    bool cold = heat<0.38, hot = heat> 0.56;
    if (river < 0.6 && h <= SEA_LEVEL + 0.5)
        return cold ? FROZEN_RIVER : RIVER;
    if (!cold && !hot && rain > 0.55 && h > SEA_LEVEL - 3 && h <= SEA_LEVEL + 3)
        return SWAMPLAND;
    if (h <= SEA_LEVEL - 4)
        return cold ? FROZEN_OCEAN : OCEAN;
    if (h <= SEA_LEVEL + 1.5)
        return cold ? ICE_PLAINS : (hot && rain < 0.47 ? DESERT : BEACH);
    if (h > SEA_LEVEL + 32)
        return cold ? ICE_MOUNTAINS : EXTREME_HILLS;
    if (cold)
        return heat < 0.35 ? ICE_PLAINS : TAIGA;
    if (hot && rain < 0.48)
        return h > SEA_LEVEL + 16 ? DESERT_HILLS : DESERT;
    if (hot && rain > 0.54)
        return JUNGLE;
    if (rain > 0.53)
        return FOREST;
    return PLAINS;
}

Natural NaturalColumn(const Overworld &w, int x, int z)
{
    double c = Fbm2(x, z, 256, 4, Salt(w, CONTINENTS));
    // Noise of 0.46 lands at sea level, and a change of 0.01 moves the ground by 1.2 blocks.
    double h = SEA_LEVEL + (c - 0.46) * 120.0;
    double hills = Fbm2(x, z, 64, 3, Salt(w, HILLS)) - 0.5;
    double m = Ramp(0.5, 0.75, Noise2(x, z, 240, Salt(w, MOUNTAINS)));
    // m both lifts the ground and steepens the hills: a hills value of 0.2 adds 2.8 blocks at m 0,
    // but 20.8 + 34 = 54.8 at m 1.
    h += hills * (14.0 + 90.0 * m) + m * 34.0;
    double d = std::sqrt(double(x) * x + double(z) * z);
    if (d < 120.0)
        h += (1.0 - d / 120.0) * (1.0 - d / 120.0) * 10.0;
    // The middle line runs where the noise crosses 0.5; noise of 0.52 gives river 0.5, half way to
    // the edge.
    double river = std::fabs(Fbm2(x, z, 200, 2, Salt(w, RIVERS)) - 0.5) / 0.04;
    if (river < 1.0 && h > SEA_LEVEL - 3) {
        // Blends from the bed at the middle to the untouched height at river 1, so the bank has no
        // step. Ground at 70 drops to 57 at river 0; at river 0.5 the bed is 58 and the result 64.
        double bed = SEA_LEVEL - 3 - (1.0 - river) * 2.0;
        h = bed + (h - bed) * Smooth(river);
    }
    h = std::clamp(h, 8.0, 180.0);
    double heat = Fbm2(x, z, 180, 3, Salt(w, HEAT));
    double rain = Fbm2(x, z, 150, 3, Salt(w, RAIN));
    return {h, river, PickBiome(h, river, heat, rain)};
}

// Rejects columns inside a river's width as well as low ones. The height bound is the one below
// which PickBiome makes beaches.
bool Dry(const Natural &n)
{
    return n.river >= 1.0 && n.height > SEA_LEVEL + 1.5;
}

struct ChunkWriter {
    fixture::ChunkContent &chunk;
    int x0, z0;
    // Takes world coordinates; check them with inside first, since nothing is clipped here.
    uint8_t get(int x, int y, int z) const { return chunk.at(x - x0, y, z - z0); }
    bool inside(int x, int y, int z) const
    {
        return x >= x0 && x < x0 + 16 && z >= z0 && z < z0 + 16 && y >= 0 && y < 256;
    }
};

void FillColumn(const Overworld &w, int x, int z, const Column &col, fixture::ChunkContent &c)
{
    // The mask also works for negative coordinates: -1 & 15 is 15, the last column of chunk -1.
    int lx = x & 15, lz = z & 15;
    int h = col.height;
    uint8_t b = col.biome;
    c.set(lx, 0, lz, BLOCK_BEDROCK);
    // Bedrock thins out upwards: the threshold is 0.75 at y 1, 0.5 at y 2 and 0.25 at y 3.
    for (int y = 1; y <= h; y++)
        c.set(lx, y, lz,
              y < 4 && Unit3(x, y, z, Salt(w, BEDROCK_NOISE)) < (4 - y) / 4.0 ? BLOCK_BEDROCK
                                                                              : BLOCK_STONE);

    bool underwater = h < SEA_LEVEL;
    uint8_t top = BLOCK_GRASS, filler = BLOCK_DIRT;
    int soil = 3 + int(Hash3(x, 0, z, Salt(w, FLOORS)) & 1), sandstone = 0;
    // Submerged ground gets a bare floor whatever its biome, except a flooded swamp, which keeps
    // grass and dirt.
    if (IsWaterBiome(b) || (underwater && b != SWAMPLAND)) {
        double f = Noise2(x, z, 20, Salt(w, FLOORS));
        top = filler = f > 0.62 ? BLOCK_GRAVEL : (f < 0.22 ? BLOCK_CLAY : BLOCK_SAND);
    } else if (b == BEACH) {
        top = filler = BLOCK_SAND;
        sandstone = 2;
    } else if (b == DESERT || b == DESERT_HILLS) {
        top = filler = BLOCK_SAND;
        soil = 4;
        sandstone = 4;
    } else if ((b == EXTREME_HILLS || b == ICE_MOUNTAINS) && h > SEA_LEVEL + 44) {
        top = Noise2(x, z, 12, Salt(w, FLOORS)) > 0.7 ? BLOCK_GRAVEL : BLOCK_STONE;
        filler = BLOCK_STONE;
    }
    // A desert column of height 70 gets sandstone at y 62 to 65 and sand from 66 to 70. Starting
    // no lower than 1 preserves the bedrock at y 0.
    for (int y = std::max(1, h - soil - sandstone); y < h - soil; y++)
        c.set(lx, y, lz, BLOCK_SANDSTONE);
    for (int y = std::max(1, h - soil); y < h; y++)
        c.set(lx, y, lz, filler);
    c.set(lx, h, lz, top);

    for (int y = h + 1; y <= SEA_LEVEL; y++)
        c.set(lx, y, lz, BLOCK_WATER);
    // Has to follow the water fill, whose top block it replaces.
    if (underwater && IsCold(b))
        c.set(lx, SEA_LEVEL, lz, BLOCK_ICE);

    if (col.lavaLake) {
        // The pool is 1 to 3 blocks deep, its surface level with the ground, and rests on stone
        // instead of soil. Returning early keeps plants off the lava.
        int depth = 1 + int(Hash3(x, 1, z, Salt(w, LAKES)) % 3);
        for (int y = h - depth + 1; y <= h; y++)
            c.set(lx, y, lz, BLOCK_LAVA);
        c.set(lx, h - depth, lz, BLOCK_STONE);
        return;
    }

    // One draw picks the plant, so the gap between two bounds is that plant's share: on grass,
    // 0.100 to 0.108 gives a dandelion and 0.108 to 0.115 a rose.
    double r = Unit3(x, h + 1, z, Salt(w, DECOR));
    if (underwater) {
        if (b == SWAMPLAND && r < 0.08)
            c.set(lx, SEA_LEVEL + 1, lz, BLOCK_LILY_PAD);
        return;
    }
    if (IsCold(b)) {
        c.set(lx, h + 1, lz, BLOCK_SNOW);
    } else if (b == DESERT || b == DESERT_HILLS) {
        if (r < 0.005)
            c.column(lx, lz, h + 1, h + 1 + int(Hash3(x, 2, z, Salt(w, DECOR)) % 3), BLOCK_CACTUS);
        else if (r < 0.015)
            c.set(lx, h + 1, lz, BLOCK_DEAD_BUSH);
    } else if (b == BEACH) {
        if (r < 0.03 && h <= SEA_LEVEL + 1)
            c.column(lx, lz, h + 1, h + 2, BLOCK_SUGAR_CANE);
    } else if (top == BLOCK_GRASS) {
        if (r < 0.10)
            c.set(lx, h + 1, lz, BLOCK_TALL_GRASS);
        else if (r < 0.115)
            c.set(lx, h + 1, lz, r < 0.108 ? BLOCK_DANDELION : BLOCK_ROSE);
        else if (r < 0.117 && b == PLAINS)
            c.set(lx, h + 1, lz, BLOCK_PUMPKIN);
        else if (r < 0.119 && b == JUNGLE)
            c.set(lx, h + 1, lz, BLOCK_MELON);
    }
}

// Ore in small clumps: a coarse hash picks the ore of a 2 x 2 x 2 cell, a fine one
// which of its blocks it fills.
uint8_t OreAt(const Overworld &w, int x, int y, int z)
{
    // The depth limits shrink down the list, so a cell too high for its ore ends as stone: u of
    // 0.015 at y 70 misses iron and fails the later tests too. The limits are even, so none cuts
    // through a cell.
    double u = Unit3(x >> 1, y >> 1, z >> 1, Salt(w, ORES));
    if (Unit3(x, y, z, Salt(w, ORES) + 1) > 0.55)
        return BLOCK_STONE;
    if (u < 0.012)
        return BLOCK_COAL_ORE;
    if (u < 0.019 && y < 64)
        return BLOCK_IRON_ORE;
    if (u < 0.021 && y < 32)
        return BLOCK_GOLD_ORE;
    if (u < 0.0225 && y < 30)
        return BLOCK_LAPIS_ORE;
    if (u < 0.0265 && y < 16)
        return BLOCK_REDSTONE_ORE;
    if (u < 0.028 && y < 16)
        return BLOCK_DIAMOND_ORE;
    return BLOCK_STONE;
}

bool IsRock(uint8_t id)
{
    return id == BLOCK_STONE || id == BLOCK_COAL_ORE || id == BLOCK_IRON_ORE ||
           id == BLOCK_GOLD_ORE || id == BLOCK_LAPIS_ORE || id == BLOCK_REDSTONE_ORE ||
           id == BLOCK_DIAMOND_ORE;
}

// Three levels of winding tunnels plus blob-shaped caverns at every depth; what lies at
// y 10 or below fills with lava. Torches stand on some cave floors and glowstone hangs
// from some ceilings.
void CarveCaves(const Overworld &w, int x, int z, int height, fixture::ChunkContent &c)
{
    int lx = x & 15, lz = z & 15;
    const int levels[3] = {16, 30, 46};
    double centre[3];
    bool ridge[3];
    for (int i = 0; i < 3; i++) {
        // Each level gets its own salt, and the + 100 below separates a tunnel's height from its
        // course.
        uint64_t s = Salt(w, TUNNELS) + uint64_t(levels[i]);
        ridge[i] = std::fabs(Fbm2(x, z, 80, 2, s) - 0.5) < 0.02;
        centre[i] = levels[i] + (Noise2(x, z, 40, s + 100) - 0.5) * 12.0;
    }
    // Leaves the top six blocks uncarved, so seas, lava pools and tree roots keep solid ground.
    // Columns lower than 12 get no caves.
    int roof = height - 6;
    for (int y = 6; y <= roof; y++) {
        bool open = Noise3(x, y, z, 26, 13, Salt(w, CAVES)) > 0.75;
        // A tunnel is about five blocks high: with its centre at 30.0 it opens y 28 to 32.
        for (int i = 0; i < 3 && !open; i++)
            open = ridge[i] && std::fabs(y - centre[i]) < 2.2;
        if (open)
            c.set(lx, y, lz, y <= 10 ? BLOCK_LAVA : BLOCK_AIR);
        else if (IsRock(c.at(lx, y, lz)))
            c.set(lx, y, lz, OreAt(w, x, y, z));
    }
    // A second pass, because it looks at the blocks above and below, which must already be carved
    // or turned to ore.
    for (int y = 7; y < roof; y++) {
        if (c.at(lx, y, lz) != BLOCK_AIR)
            continue;
        if (IsRock(c.at(lx, y - 1, lz)) && Unit3(x, y, z, Salt(w, DECOR) + 7) < 0.015)
            c.set(lx, y, lz, BLOCK_TORCH);
        else if (c.at(lx, y + 1, lz) == BLOCK_STONE && Unit3(x, y, z, Salt(w, DECOR) + 8) < 0.006)
            c.set(lx, y + 1, lz, BLOCK_GLOWSTONE);
    }
}

// Trunks sit at offsets 1 to 4 within a cell, so those of adjacent cells are at least 3 blocks
// apart.
constexpr int TREE_CELL = 6;

double TreeChance(uint8_t biome)
{
    switch (biome) {
    case FOREST:
        return 0.8;
    case JUNGLE:
        return 0.95;
    case TAIGA:
        return 0.55;
    case SWAMPLAND:
        return 0.35;
    case EXTREME_HILLS:
        return 0.15;
    case PLAINS:
        return 0.05;
    case ICE_PLAINS:
        return 0.04;
    default:
        return 0.0;
    }
}

bool Replaceable(uint8_t id)
{
    return id == BLOCK_AIR || id == BLOCK_TALL_GRASS || id == BLOCK_SNOW || id == BLOCK_DANDELION ||
           id == BLOCK_ROSE;
}

// Plants the tree of one lattice cell, if it has one, clipped to the chunk. Trunks replace
// anything and leaves fill only empty cells, so trees overlapping across a chunk border
// come out the same in both chunks.
void PlantTree(const Overworld &w, int cellX, int cellZ, ChunkWriter &out)
{
    uint32_t hash = Hash3(cellX, 3, cellZ, Salt(w, TREES));
    int tx = cellX * TREE_CELL + 1 + int(hash % 4), tz = cellZ * TREE_CELL + 1 + int(hash / 4 % 4);
    // Trunks start 11 blocks beyond the plaza's edge, so leaves reaching 2 blocks stay clear of
    // the 8-block slope around it.
    if (SettlementDistance(w, tx, tz) <= PLAZA_RADIUS + 10)
        return;
    // The ground is recomputed, not read from the chunk, because the trunk may stand in a
    // neighbouring one.
    Column col = OverworldColumn(w, tx, tz);
    if (col.lavaLake || col.height <= SEA_LEVEL + 1 || col.height > SEA_LEVEL + 44)
        return;
    if (Unit3(cellX, 4, cellZ, Salt(w, TREES)) >= TreeChance(col.biome))
        return;
    int trunk = col.biome == JUNGLE ? 6 + int(hash / 16 % 4) : 4 + int(hash / 16 % 3);
    int top = col.height + trunk;
    // Ground at 70 with a trunk of 5 gives top 75: wood at y 71 to 75, leaves two blocks wide
    // around y 73 and 74, and one block at 75 and 76.
    for (int y = top - 2; y <= top + 1; y++) {
        int r = y < top ? 2 : 1;
        for (int dz = -r; dz <= r; dz++)
            for (int dx = -r; dx <= r; dx++) {
                int x = tx + dx, z = tz + dz;
                bool corner = std::abs(dx) == r && std::abs(dz) == r;
                if (corner && (y == top + 1 || Unit3(x, y, z, Salt(w, TREES) + 1) < 0.5))
                    continue;
                if (out.inside(x, y, z) && Replaceable(out.get(x, y, z)))
                    out.chunk.set(x - out.x0, y, z - out.z0, BLOCK_LEAVES);
            }
    }
    for (int y = col.height + 1; y <= top; y++)
        if (out.inside(tx, y, tz))
            out.chunk.set(tx - out.x0, y, tz - out.z0, BLOCK_WOOD);
}

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 6) is -1 and FloorDiv(-7, 6)
// is -2. b must be positive.
int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

Column OverworldColumn(const Overworld &w, int x, int z)
{
    Natural n = NaturalColumn(w, x, z);
    Column col{int(std::floor(n.height)), n.biome, false};
    int d = SettlementDistance(w, x, z);
    if (d <= PLAZA_RADIUS) {
        col.height = w.plazaY;
        return col;
    }
    if (d < PLAZA_RADIUS + 8) {
        // Half way out t is 0.5, so a plaza at 70 and natural ground at 78 meet at 74. Returning
        // early here and above keeps lava pools away from the settlement.
        double t = Smooth((d - PLAZA_RADIUS) / 8.0);
        col.height = int(std::lround(w.plazaY + (n.height - w.plazaY) * t));
        return col;
    }
    bool lakeBiome = n.biome == PLAINS || n.biome == DESERT || n.biome == DESERT_HILLS ||
                     n.biome == EXTREME_HILLS;
    col.lavaLake =
        lakeBiome && col.height > SEA_LEVEL + 2 && Fbm2(x, z, 40, 2, Salt(w, LAKES)) > 0.76;
    return col;
}

Overworld MakeOverworld(uint64_t seed)
{
    Overworld w{seed, 0, 0, 0};
    // A plaza spot needs dry ground of a grassy biome at the centre and around it.
    for (int r = 0; r <= 320; r += 8) {
        for (int dz = -r; dz <= r; dz += 8)
            for (int dx = -r; dx <= r; dx += 8) {
                // Visits only the rim of each square ring, so the nearest suitable candidate wins.
                // NaturalColumn needs just the seed, while OverworldColumn would depend on the
                // plaza still being sought.
                if (std::max(std::abs(dx), std::abs(dz)) != r)
                    continue;
                Natural n = NaturalColumn(w, dx, dz);
                if ((n.biome != PLAINS && n.biome != FOREST) || n.height > SEA_LEVEL + 24)
                    continue;
                bool dry = true;
                for (int oz = -PLAZA_RADIUS; oz <= PLAZA_RADIUS && dry; oz += 6)
                    for (int ox = -PLAZA_RADIUS; ox <= PLAZA_RADIUS && dry; ox += 6)
                        dry = Dry(NaturalColumn(w, dx + ox, dz + oz));
                if (dry) {
                    w.spawnX = dx;
                    w.spawnZ = dz;
                    w.plazaY = int(std::floor(n.height));
                    return w;
                }
            }
    }
    // With no suitable spot the spawn stays at (0, 0), its ground raised to at least y 65 to stand
    // above the sea.
    w.plazaY = std::max(int(std::floor(NaturalColumn(w, 0, 0).height)), SEA_LEVEL + 3);
    return w;
}

// The chunk must arrive cleared, since nothing here empties the space above the ground. Trees wait
// until the whole chunk is filled because their leaves test the blocks already there.
void GenerateOverworldChunk(const Overworld &w, int cx, int cz, fixture::ChunkContent &chunk)
{
    int x0 = cx * 16, z0 = cz * 16;
    for (int lz = 0; lz < 16; lz++)
        for (int lx = 0; lx < 16; lx++) {
            Column col = OverworldColumn(w, x0 + lx, z0 + lz);
            chunk.biome(lx, lz, col.biome);
            FillColumn(w, x0 + lx, z0 + lz, col, chunk);
            CarveCaves(w, x0 + lx, z0 + lz, col.height, chunk);
        }
    ChunkWriter out{chunk, x0, z0};
    // The margin takes in trunks outside the chunk whose leaves reach into it. For cz -1, z0 is
    // -16 and the cells run from -4 to 0.
    for (int cellZ = FloorDiv(z0 - 3, TREE_CELL); cellZ <= FloorDiv(z0 + 18, TREE_CELL); cellZ++)
        for (int cellX = FloorDiv(x0 - 3, TREE_CELL); cellX <= FloorDiv(x0 + 18, TREE_CELL);
             cellX++)
            PlantTree(w, cellX, cellZ, out);
    BuildSettlement(w, cx, cz, chunk);
}

} // namespace sample
