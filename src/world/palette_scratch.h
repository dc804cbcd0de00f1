// Lays a walked palette chunk into the loader's scratch, in the numeric form the record
// and the renderer take: block ids per section of the chunk's height, block light, a
// biome id per column.
#ifndef GELVANE_PALETTE_SCRATCH_H
#define GELVANE_PALETTE_SCRATCH_H

#include "world/chunk_data.h"
#include "world/palette_chunk.h"
#include "world/palette_ids.h"

// The numeric id (-1 for none) and the display name (null for none) of a named block state
// in a chunk of a DataVersion, found together so that each palette entry is looked up once.
typedef PaletteBlock (*PaletteBlockLookup)(const char *state, int32_t length, int32_t dataVersion);
// The numeric id of a named biome, or -1 for none.
typedef int (*PaletteBiomeLookup)(const char *name, int32_t length);

// Fills scratch from chunk: each palette entry is looked up once with lookUpBlock (an entry
// without an id below BLOCK_ID_LIMIT, and cave and void air, read as air; a section with an
// id of 256 or more gets its high id bytes, and a section whose names need one per block gets
// those, laid out as the record keeps them where a table of 16 or one per low byte serves,
// see ChunkScratch); the record spans y 0 to 255
// for the Level layout and the chunk's own sections from its yPos for the root layout (at
// most CHUNK_SECTION_COUNT), and sections outside that are left out. A column's biome is the one at
// its highest block that is not air (at y 0 for a column of air); names that biomeId does not know,
// and sections without biomes, give biome 1 (plains), as the game reads them. Biomes that vary with
// height are also kept per cell of each section. With names set, every block gets the index
// of its display name in the scratch's names (0 for air, and for blocks past the table's capacity).
// The light arrays point into chunk's data.
void PaletteChunkToScratch(const PaletteChunk *chunk, ChunkScratch *scratch,
                           PaletteBlockLookup lookUpBlock, PaletteBiomeLookup biomeId,
                           bool names = false);

#endif
