// The numeric ids of the names a palette chunk's walk gives, from the block and biome
// tables of 1.13 on. Each thread keeps the answers for the names it was last asked, since
// every section of every chunk asks again for the same few; any thread may call them.
#ifndef GELVANE_PALETTE_IDS_H
#define GELVANE_PALETTE_IDS_H

#include <cstdint>

// What the tables say of a named block state.
struct PaletteBlock {
    int id;                  // the numeric block id, -1 for none
    const char *displayName; // the English display name of its block, null for none
};

// The block id and the display name of the state text "name[key=value,...]" (properties
// sorted by key) of length bytes in a chunk of dataVersion; an id of -1 and a null name
// where the tables know no such block.
PaletteBlock PaletteBlockOf(const char *state, int32_t length, int32_t dataVersion);

// The block id of PaletteBlockOf alone.
int PaletteBlockId(const char *state, int32_t length, int32_t dataVersion);

// The biome id of a biome name of length bytes, or -1 when the tables know none.
int PaletteBiomeId(const char *name, int32_t length);

#endif
