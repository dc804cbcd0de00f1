// The sample Nether and End.
#ifndef GELVANE_SAMPLE_OTHER_DIMENSIONS_H
#define GELVANE_SAMPLE_OTHER_DIMENSIONS_H

#include "fixture.h"

#include <cstdint>

namespace sample
{

// Netherrack caverns between a bedrock floor and ceiling over a sea of lava at y 31, with
// glowstone hanging from the ceiling, soul sand, fire and a nether brick bridge.
void GenerateNetherChunk(uint64_t seed, int cx, int cz, fixture::ChunkContent &chunk);

// End stone islands over the void: a main island with obsidian pillars and a dragon egg,
// and a few small islands further out.
void GenerateEndChunk(uint64_t seed, int cx, int cz, fixture::ChunkContent &chunk);

} // namespace sample

#endif
