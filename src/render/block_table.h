// The built-in block table and biome names: block id and biome id bytes of the world
// data index them. The map library and the colour-scheme code both read these rows.
#ifndef GELVANE_BLOCK_TABLE_H
#define GELVANE_BLOCK_TABLE_H

#include <cstdint>

constexpr int BLOCK_TABLE_SIZE = 256; // one row per possible block id byte
constexpr int BLOCK_TYPE_COUNT = 256; // rows the colour schemes and the scheme editor cover
// Rows of the live table: ids 0 to 255 as above, 256 to 4095 a modded world's blocks, 4096
// to 4810 the blocks that came after 1.12 (block_states.h), and no id past them.
constexpr int BLOCK_ROW_COUNT = 4811;
constexpr int BIOME_COUNT = 168;      // biome ids 0 to 167 have a row in BiomeNames

// Block flags.
constexpr int32_t BF_TRANSPARENT = 1; // not a full opaque cube
constexpr int32_t BF_SOLID = 2;       // with BF_TRANSPARENT: still occupies its cell
constexpr int32_t BF_LIQUID = 4;      // a liquid
// The bits that say what fills a cell: a cell whose block has, of them, BF_TRANSPARENT
// alone is free for a body to stand in; of BF_CELL_BODY alone, free but maybe liquid.
constexpr int32_t BF_CELL_FILL = BF_TRANSPARENT | BF_SOLID | BF_LIQUID;
constexpr int32_t BF_CELL_BODY = BF_TRANSPARENT | BF_SOLID;

// One row of a block table.
struct BlockInfo {
    const char *name; // display name, or null for ids without a block
    uint32_t color;   // 0x00RRGGBB, each channel already multiplied by alpha
    double alpha;     // 0.0 skipped, 1.0 opaque, anything between blended
    int32_t flags;    // BF_ bits
};

// The built-in rows: the blocks of ids 0 to 145 and, from 146 on, those that came later
// with numeric ids; rows of ids without a block have no name. Static data, never written.
extern const BlockInfo DefaultBlockTable[BLOCK_TABLE_SIZE];

// Biome names by biome id, "Unknown Biome" for ids without a biome; static data, never written.
extern const char *const BiomeNames[BIOME_COUNT];

#endif
