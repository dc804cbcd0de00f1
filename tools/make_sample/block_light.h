// Block light of a generated chunk, spread from its light sources.
#ifndef GELVANE_SAMPLE_BLOCK_LIGHT_H
#define GELVANE_SAMPLE_BLOCK_LIGHT_H

#include "fixture.h"

namespace sample
{

// Fills chunk.blockLight: every light source holds its own level and the level falls by
// one per block as it spreads through blocks that pass light, within the chunk.
void SpreadBlockLight(fixture::ChunkContent &chunk);

} // namespace sample

#endif
