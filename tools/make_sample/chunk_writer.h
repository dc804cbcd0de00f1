// Chunk NBT laid out as the game of the numeric-id era writes it.
#ifndef GELVANE_SAMPLE_CHUNK_WRITER_H
#define GELVANE_SAMPLE_CHUNK_WRITER_H

#include "fixture.h"

#include <cstdint>

namespace sample
{

// Writes chunk (cx, cz): a root compound holding Level, with Biomes, a HeightMap, empty
// entity lists and Sections, each section with Y, Blocks, Data, SkyLight and BlockLight,
// present only where the section holds a block or light. The member order of Level and
// of each section is drawn from order, as the game's hash-ordered compounds differ from
// chunk to chunk, Sections before Biomes included. A chunk without sections gets an empty
// list of element type TAG_End.
fixture::Bytes SampleChunkNbt(int cx, int cz, const fixture::ChunkContent &chunk, uint32_t order);

} // namespace sample

#endif
