// Lays a walked palette chunk into the loader's scratch, in the numeric form the record
// and the renderer take: block ids per section of y 0 to 255, block light, a biome id per
// column.
#ifndef GELVANE_PALETTE_SCRATCH_H
#define GELVANE_PALETTE_SCRATCH_H

#include "world/chunk_data.h"
#include "world/palette_chunk.h"

// The numeric id of a named block state or biome, or -1 when there is none.
typedef int (*PaletteIdLookup)(const char *name, int32_t length);

// Fills scratch from chunk: each palette entry is looked up once with blockId (an entry
// without an id, and cave and void air, read as air); sections outside y 0 to 255 are
// left out. A column's biome is the one at its highest block that is not air (at y 0 for
// a column of air); names that biomeId does not know, and sections without biomes, give
// biome 1 (plains), as the game reads them. The light arrays point into chunk's data.
void PaletteChunkToScratch(const PaletteChunk *chunk, ChunkScratch *scratch,
                           PaletteIdLookup blockId, PaletteIdLookup biomeId);

#endif
