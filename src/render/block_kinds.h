// The colour of a block by its kind and by the biome of its column, for the renders that
// ask for them with RF_BLOCK_VARIANTS and RF_BIOME_TINT: the kind that the block's data
// value selects (wool colours, woods, stones), and the grass, foliage and water colours
// of the column's biome.
#ifndef GELVANE_BLOCK_KINDS_H
#define GELVANE_BLOCK_KINDS_H

#include "render/block_table.h"
#include "world/chunk_data.h"

#include <cstdint>

// Bits of a block id's kind word.
constexpr uint8_t KIND_VARIANTS = 1; // its data value selects a kind with a colour of its own
constexpr uint8_t KIND_TINT = 2;     // it takes (for some data values) a biome colour

// The KIND_ bits of block id, whatever the live colours; 0 for ids past the table.
uint8_t BlockKindBits(int id);

// The KIND_ bits that the RF_ bits of flags ask for.
uint8_t KindMaskOf(uint32_t flags);

// The colour 0x00RRGGBB (multiplied by *alpha) of block id at index of chunk, whose row
// is row, with the kinds of mask: the colour and alpha of its data value's kind, then the
// tint of its column's biome relative to that of plains, for which the built-in colours
// are made. *alpha is set to the alpha drawn; a block that mask leaves alone keeps its row.
uint32_t KindColor(const ChunkData *chunk, int index, int id, const BlockInfo &row, uint8_t mask,
                   double *alpha);

#endif
