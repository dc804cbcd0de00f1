// The sample world's chunks as the game writes them from 1.18 on.
#ifndef GELVANE_SAMPLE_MODERN_SAMPLE_H
#define GELVANE_SAMPLE_MODERN_SAMPLE_H

#include "fixture.h"
#include "modern_chunk.h"
#include "overworld.h"

namespace sample
{

// The overworld chunk (cx, cz) whose numeric content (y 0 to 255, block light spread) is
// given, as a chunk of y -64 to 319: the same terrain above y 8, deepslate below y 0 with
// its own ores, tuff and caves over a bedrock floor at y -64, stone giving way to deepslate
// from y 7 down, the blocks the numeric era did not know given later ones, and the biomes
// of 1.18, with dripstone and lush caves deep down.
fixture::ModernChunk ModernOverworldChunk(const Overworld &world, int cx, int cz,
                                          const fixture::ChunkContent &content);

// A chunk of the Nether or the End, y 0 to 255, as 1.18 writes it.
fixture::ModernChunk ModernFlatChunk(const fixture::ChunkContent &content);

} // namespace sample

#endif
