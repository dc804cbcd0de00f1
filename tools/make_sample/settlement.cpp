/*
 * Stamps a fixed group of structures around the spawn column, one chunk at a time. BuildSettlement
 * skips distant chunks, then runs the builders in full for each remaining one, and Builder::put
 * drops the blocks that fall outside it. Later writes replace earlier ones, so the order of calls
 * is part of the layout.
 */
#include "settlement.h"

#include "blocks.h"

#include <algorithm>
#include <cstdlib>

namespace sample
{

namespace
{

// Places blocks by offsets from the spawn column and the plaza ground, keeping those
// that fall into the chunk being built.
struct Builder {
    fixture::ChunkContent &chunk;
    int x0, z0; // world position of the chunk's first column
    int sx, sz; // spawn column
    int py;     // plaza ground

    // Offsets may point anywhere; clipping here lets a structure cross chunk borders without its
    // builder knowing.
    void put(int dx, int dy, int dz, uint8_t id)
    {
        int x = sx + dx - x0, z = sz + dz - z0, y = py + dy;
        if (x >= 0 && x < 16 && z >= 0 && z < 16 && y >= 0 && y < 256)
            chunk.set(x, y, z, id);
    }
    // Both ends of each range are included, so 4 to 8 is five blocks; a range whose end lies below
    // its start places nothing.
    void box(int dx0, int dx1, int dy0, int dy1, int dz0, int dz1, uint8_t id)
    {
        for (int dy = dy0; dy <= dy1; dy++)
            for (int dz = dz0; dz <= dz1; dz++)
                for (int dx = dx0; dx <= dx1; dx++)
                    put(dx, dy, dz, id);
    }
    // The four walls of a box, without floor and roof.
    void walls(int dx0, int dx1, int dy0, int dy1, int dz0, int dz1, uint8_t id)
    {
        box(dx0, dx1, dy0, dy1, dz0, dz0, id);
        box(dx0, dx1, dy0, dy1, dz1, dz1, id);
        box(dx0, dx0, dy0, dy1, dz0, dz1, id);
        box(dx1, dx1, dy0, dy1, dz0, dz1, id);
    }
};

void Plaza(Builder &b)
{
    const int r = PLAZA_RADIUS;
    // Clears hills and plants up to 24 blocks above the ground, which would also wipe out the
    // structures if Plaza ran after them.
    b.box(-r, r, 1, 24, -r, r, BLOCK_AIR);
    b.box(-r, r, -3, -1, -r, r, BLOCK_DIRT);
    b.box(-r, r, 0, 0, -r, r, BLOCK_GRASS);
    b.box(-1, 1, 0, 0, -r, r, BLOCK_COBBLESTONE);
    b.box(-r, r, 0, 0, -1, 1, BLOCK_COBBLESTONE);
    for (int sx : {-r, r})
        for (int sz : {-r, r}) {
            b.box(sx, sx, 1, 2, sz, sz, BLOCK_FENCE);
            b.put(sx, 3, sz, BLOCK_GLOWSTONE);
        }
    // These spots lie beside the paths and outside the areas the later builders fill.
    for (auto [dx, dz] : {std::pair{2, -6}, {-2, -6}, {6, -2}, {-6, -2}, {2, 6}, {7, 2}})
        b.put(dx, 1, dz, BLOCK_TORCH);
}

void House(Builder &b)
{
    b.box(-10, -4, 0, 0, -10, -4, BLOCK_PLANKS);
    b.walls(-10, -4, 1, 3, -10, -4, BLOCK_COBBLESTONE);
    b.box(-10, -4, 4, 4, -10, -4, BLOCK_BRICK);
    b.box(-9, -9, 5, 6, -9, -9, BLOCK_COBBLESTONE);
    // Windows and doorway are cut into the finished walls, so they must come after them.
    for (auto [dx, dz] : {std::pair{-7, -10}, {-10, -7}, {-4, -7}})
        b.put(dx, 2, dz, BLOCK_GLASS_PANE);
    b.box(-7, -7, 1, 2, -4, -4, BLOCK_AIR);
    b.box(-9, -9, 1, 2, -7, -5, BLOCK_BOOKSHELF);
    b.put(-5, 1, -9, BLOCK_CRAFTING_TABLE);
    b.put(-7, 1, -7, BLOCK_TORCH);
    b.put(-5, 1, -5, BLOCK_WOOL);
}

void Greenhouse(Builder &b)
{
    b.box(3, 9, 0, 0, -10, -4, BLOCK_COBBLESTONE);
    b.box(4, 8, 0, 0, -9, -5, BLOCK_FARMLAND);
    for (int dz = -9; dz <= -5; dz += 2)
        b.box(4, 8, 1, 1, dz, dz, BLOCK_WHEAT);
    // The middle farmland row becomes a covered channel: water one block down, glass level with
    // the ground, and a light in the glass.
    b.box(4, 8, -1, -1, -7, -7, BLOCK_WATER);
    b.box(4, 8, 0, 0, -7, -7, BLOCK_GLASS);
    b.put(6, 0, -7, BLOCK_GLOWSTONE);
    b.walls(3, 9, 1, 3, -10, -4, BLOCK_GLASS);
    b.box(3, 9, 4, 4, -10, -4, BLOCK_GLASS);
    b.box(6, 6, 1, 2, -4, -4, BLOCK_AIR);
}

// Every id from 146 to 255 once, standing on gold blocks.
void UnknownBlocks(Builder &b)
{
    b.box(-10, 0, 0, 0, 2, 11, BLOCK_GOLD_BLOCK);
    // The ids fill 11 columns by 10 rows: i = 0 lands at (-10, 2), and i = 109 at (0, 11) with id
    // 255, the last that fits a byte.
    for (int i = 0; i < 110; i++)
        b.put(-10 + i % 11, 1, 2 + i / 11, uint8_t(BLOCK_FIRST_UNKNOWN_ID + i));
}

void Pools(Builder &b)
{
    b.box(3, 9, -2, -1, 3, 7, BLOCK_WATER);
    b.box(3, 9, 0, 0, 3, 7, BLOCK_ICE);
    b.box(2, 6, -3, -3, 8, 12, BLOCK_STONE);
    b.box(3, 5, -2, 0, 9, 11, BLOCK_LAVA);
    b.walls(2, 6, 1, 1, 8, 12, BLOCK_FENCE);
    // A solid slab 4 wide and 5 high, whose inner 2 x 3 blocks then become the portal, leaving a
    // frame one block thick.
    b.box(8, 11, 1, 5, 10, 10, BLOCK_OBSIDIAN);
    b.box(9, 10, 2, 4, 10, 10, BLOCK_PORTAL);
}

} // namespace

// The larger of the two axis distances, so equal distances form squares like the plaza: offsets 5
// and -3 give 5.
int SettlementDistance(const Overworld &w, int x, int z)
{
    return std::max(std::abs(x - w.spawnX), std::abs(z - w.spawnZ));
}

void BuildSettlement(const Overworld &w, int cx, int cz, fixture::ChunkContent &chunk)
{
    // A coarse test with slack beyond the plaza; put does the exact clipping.
    const int reach = PLAZA_RADIUS + 16;
    if (cx * 16 + 15 < w.spawnX - reach || cx * 16 > w.spawnX + reach ||
        cz * 16 + 15 < w.spawnZ - reach || cz * 16 > w.spawnZ + reach)
        return;
    Builder b{chunk, cx * 16, cz * 16, w.spawnX, w.spawnZ, w.plazaY};
    Plaza(b);
    House(b);
    Greenhouse(b);
    UnknownBlocks(b);
    Pools(b);
}

} // namespace sample
