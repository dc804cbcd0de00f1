/*
 * Fills Nether and End chunks column by column from the seed and world coordinates. Noise and
 * hashes are taken at world positions, so neighbouring chunks fit together without reading each
 * other. Later steps overwrite earlier ones, which makes their order matter: in the Nether rock,
 * then surface details, then a walkway; in the End islands, then pillars, then the centre. The End
 * code writes no air, so its chunk has to come in empty.
 */
#include "other_dimensions.h"

#include "blocks.h"
#include "noise.h"

#include <algorithm>
#include <cmath>

namespace sample
{

namespace
{

constexpr int NETHER_CEILING = 127;
constexpr int LAVA_SEA = 31;
constexpr double MAIN_ISLAND_RADIUS = 56.0;
constexpr int ISLAND_CELL = 64;

// Gives each use its own stream number, so that, for instance, soul sand does not follow the shape
// of the caves. A new use needs a number not yet taken for that dimension.
uint64_t Salt(uint64_t seed, uint64_t stream)
{
    return seed ^ stream * 0xd1b54a32d192ed03ULL;
}

// The threshold is 0.45 at y 64 and grows with the cube of the distance, to 0.5125 at y 34 and
// 0.95 at y 4 or 124, so caves are wide in the middle and close up towards floor and ceiling.
bool Solid(double noise, int y)
{
    double edge = std::fabs(y - 64) / 60.0;
    return noise < 0.45 + 0.5 * edge * edge * edge;
}

// An island: a flat-topped lens of end stone, deeper in the middle.
void Island(int x, int z, double ix, double iz, double radius, int top, uint64_t salt,
            fixture::ChunkContent &c)
{
    // Distance from the centre as a share of the radius, which noise varies between 0.8 and 1.2
    // times its value to give a ragged edge.
    double d = std::hypot(x - ix, z - iz) / (radius * (0.8 + 0.4 * Noise2(x, z, 16, salt)));
    if (d >= 1.0)
        return;
    // For the main island, radius 56 and top 58, the centre reaches from y 30 to y 62; towards the
    // edge both meet at 58.
    int surface = top + int(std::sqrt(1.0 - d) * 4.0);
    int bottom = top - int((1.0 - d) * radius * 0.5);
    // The mask turns world into chunk coordinates for negative values too: -1 becomes 15.
    c.column(x & 15, z & 15, std::max(bottom, 1), surface, BLOCK_END_STONE);
}

} // namespace

void GenerateNetherChunk(uint64_t seed, int cx, int cz, fixture::ChunkContent &c)
{
    for (int lz = 0; lz < 16; lz++)
        for (int lx = 0; lx < 16; lx++) {
            int x = cx * 16 + lx, z = cz * 16 + lz;
            c.biome(lx, lz, HELL);
            for (int y = 0; y <= NETHER_CEILING; y++) {
                uint8_t id;
                // Bedrock thins out away from the solid layers: its chance is 0.8 at y 1 and 126,
                // and 0.2 at y 4 and 123.
                if (y == 0 || y == NETHER_CEILING)
                    id = BLOCK_BEDROCK;
                else if (y < 5 && Unit3(x, y, z, Salt(seed, 1)) < (5 - y) / 5.0)
                    id = BLOCK_BEDROCK;
                else if (y > NETHER_CEILING - 5 &&
                         Unit3(x, y, z, Salt(seed, 1)) < (y - NETHER_CEILING + 5) / 5.0)
                    id = BLOCK_BEDROCK;
                else if (Solid(Noise3(x, y, z, 30, 15, Salt(seed, 2)), y))
                    id = BLOCK_NETHERRACK;
                else
                    id = y <= LAVA_SEA ? BLOCK_LAVA : BLOCK_AIR;
                c.set(lx, y, lz, id);
            }
            bool soulSand = Noise2(x, z, 24, Salt(seed, 3)) > 0.62;
            // Needs the finished column, since it looks at pairs of blocks. The upper limit keeps
            // y + 1 below the bedrock ceiling.
            for (int y = LAVA_SEA; y < NETHER_CEILING - 1; y++) {
                uint8_t here = c.at(lx, y, lz), above = c.at(lx, y + 1, lz);
                if (here == BLOCK_NETHERRACK && above == BLOCK_AIR) {
                    if (soulSand && y < 80) {
                        c.set(lx, y, lz, BLOCK_SOUL_SAND);
                        c.set(lx, y - 1, lz, BLOCK_SOUL_SAND);
                    } else if (Unit3(x, y, z, Salt(seed, 4)) < 0.004) {
                        c.set(lx, y + 1, lz, BLOCK_FIRE);
                    }
                } else if (here == BLOCK_AIR && above == BLOCK_NETHERRACK && y > 70 &&
                           Unit3(x >> 2, y >> 2, z >> 2, Salt(seed, 5)) < 0.04) {
                    // Glowstone grows in clumps under the ceiling.
                    for (int g = y; g > y - 3 && c.at(lx, g, lz) == BLOCK_AIR; g--)
                        if (Unit3(x, g, z, Salt(seed, 6)) < 0.7)
                            c.set(lx, g, lz, BLOCK_GLOWSTONE);
                }
            }
            // A walkway along x, only in chunks with cz 0: bricks at y 64, fences at z 4 and 6,
            // and two blocks of air over z 5. It comes last so that it cuts through rock, fire and
            // glowstone.
            if (z >= 4 && z <= 6) {
                c.set(lx, 64, lz, BLOCK_NETHER_BRICK);
                c.set(lx, 65, lz, z == 5 ? BLOCK_AIR : BLOCK_NETHER_BRICK_FENCE);
                c.set(lx, 66, lz, BLOCK_AIR);
            }
        }
}

void GenerateEndChunk(uint64_t seed, int cx, int cz, fixture::ChunkContent &c)
{
    for (int lz = 0; lz < 16; lz++)
        for (int lx = 0; lx < 16; lx++) {
            int x = cx * 16 + lx, z = cz * 16 + lz;
            c.biome(lx, lz, SKY);
            Island(x, z, 0.0, 0.0, MAIN_ISLAND_RADIUS, 58, Salt(seed, 10), c);
            // Small islands, one chance per lattice cell, outside the main island's reach.
            int cellX = x >= 0 ? x / ISLAND_CELL : -((-x + ISLAND_CELL - 1) / ISLAND_CELL);
            // Division rounding down: z -1 and -64 give cell -1 and -65 gives -2, where plain
            // division would put -1 into cell 0.
            int cellZ = z >= 0 ? z / ISLAND_CELL : -((-z + ISLAND_CELL - 1) / ISLAND_CELL);
            for (int dz = -1; dz <= 1; dz++)
                for (int dx = -1; dx <= 1; dx++) {
                    int gx = cellX + dx, gz = cellZ + dz;
                    uint32_t h = Hash3(gx, 0, gz, Salt(seed, 11));
                    double ix = gx * ISLAND_CELL + 16 + h % 32,
                           iz = gz * ISLAND_CELL + 16 + h / 32 % 32;
                    if (h / 1024 % 3 != 0 || std::hypot(ix, iz) < MAIN_ISLAND_RADIUS + 40)
                        continue;
                    // Radius 6 to 14 and top 50 to 69 come from the cell's hash, so all columns of
                    // one island agree on them.
                    Island(x, z, ix, iz, 6 + h / 4096 % 9, 50 + int(h / 65536 % 20), Salt(seed, 12),
                           c);
                }
            // Obsidian pillars in a ring on the main island, each capped with bedrock.
            for (int i = 0; i < 8; i++) {
                // An eighth of a full turn per pillar, in radians.
                double a = i * 0.785398163397448;
                // Rounding puts the centre on a block, which the test for the bedrock cap needs.
                double px = std::round(30.0 * std::cos(a)), pz = std::round(30.0 * std::sin(a));
                if (std::hypot(x - px, z - pz) <= 2.5) {
                    // i * 5 % 8 runs through 0, 5, 2, 7, 4, 1, 6, 3, so the eight heights all
                    // differ, from 76 to 104, and neighbours are never one step apart.
                    int top = 76 + 4 * (i * 5 % 8);
                    c.column(lx, lz, 58, top, BLOCK_OBSIDIAN);
                    if (x == int(px) && z == int(pz))
                        c.set(lx, top + 1, lz, BLOCK_BEDROCK);
                }
            }
            // Starts at y 62, the main island's surface at its centre, and must follow Island,
            // which would otherwise overwrite that block.
            if (x == 0 && z == 0) {
                c.column(lx, lz, 62, 65, BLOCK_BEDROCK);
                c.set(lx, 66, lz, BLOCK_DRAGON_EGG);
            }
        }
}

} // namespace sample
