// The live colour data of the renderer: the block table that SetMapPalette rewrites,
// the light-level palette and the missing-chunk image derived from it, and the palette
// generation that tells stored chunk images when the colours have changed. The data lives
// in Library.palette.
#ifndef GELVANE_PALETTE_H
#define GELVANE_PALETTE_H

#include "render/block_table.h"

#include <cstdint>

constexpr int LIGHT_LEVEL_COUNT = 16;
constexpr int CHUNK_IMAGE_BYTES = 16 * 16 * 4; // 16 x 16 pixels, bytes R, G, B, A

struct PaletteState {
    // The live block table, the built-in rows at start; SetMapPalette rewrites colours
    // and alphas, names and flags never change.
    BlockInfo blockTable[BLOCK_TABLE_SIZE] = {
#define BLOCK_ROW(name, color, alpha, flags) {name, color, alpha, flags},
#include "render/builtin_blocks.inc"
#undef BLOCK_ROW
    };
    // Colour 0x00RRGGBB of block id at light level 0 to 15; written by BuildLightPalette
    // from blockTable.
    uint32_t lightPalette[BLOCK_TYPE_COUNT][LIGHT_LEVEL_COUNT];
    // The grey checkerboard drawn for chunks that cannot be read, in chunk image layout;
    // written by BuildLightPalette.
    uint8_t missingChunkImage[CHUNK_IMAGE_BYTES];
    uint16_t generation; // advanced (wrapping) by every SetMapPalette; stamped on images
    bool built;          // whether BuildLightPalette has run; never cleared
};

// Library.palette's two tables under their own names, for code that reads the colours
// without the rest of the state.
extern BlockInfo (&BlockTable)[BLOCK_TABLE_SIZE];
extern uint32_t (&LightPalette)[BLOCK_TYPE_COUNT][LIGHT_LEVEL_COUNT];

// Rebuilds the light palette and the missing-chunk image from the block table.
void BuildLightPalette();

// SetMapPalette's work: count words 0xRRGGBBAA into the rows of the block table, then a
// new generation and palette.
void SetPaletteWords(const unsigned int *colors, int count);

#endif
