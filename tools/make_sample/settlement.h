// The small settlement around the overworld spawn: a levelled plaza with a house, a glass
// greenhouse, an ice rink, a lava pool, a portal frame, lamp posts and a floor of every
// block id from 146 to 255.
#ifndef GELVANE_SAMPLE_SETTLEMENT_H
#define GELVANE_SAMPLE_SETTLEMENT_H

#include "fixture.h"
#include "overworld.h"

namespace sample
{

constexpr int PLAZA_RADIUS = 12; // the plaza covers the spawn column and 12 blocks around it

// The larger of the x and z distances of block column (x, z) from the spawn.
int SettlementDistance(const Overworld &world, int x, int z);

// Writes the part of the settlement that lies in chunk (cx, cz).
void BuildSettlement(const Overworld &world, int cx, int cz, fixture::ChunkContent &chunk);

} // namespace sample

#endif
