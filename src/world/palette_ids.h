// The numeric ids of the names a palette chunk's walk gives, from the block and biome
// tables of 1.13 on. Each thread keeps the answers for the names it was last asked, since
// every section of every chunk asks again for the same few; any thread may call them.
#ifndef GELVANE_PALETTE_IDS_H
#define GELVANE_PALETTE_IDS_H

#include <cstdint>

// The block id of the state text "name[key=value,...]" (properties sorted by key) of
// length bytes in a chunk of dataVersion, or -1 when the tables know no such block.
int PaletteBlockId(const char *state, int32_t length, int32_t dataVersion);

// The English display name of the block of the state text "name[key=value,...]" of
// length bytes, or null when the tables know no such block.
const char *PaletteBlockDisplayName(const char *state, int32_t length);

// The biome id of a biome name of length bytes, or -1 when the tables know none.
int PaletteBiomeId(const char *name, int32_t length);

#endif
