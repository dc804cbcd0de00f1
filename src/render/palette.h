// The live colour data of the renderer: the block table that SetMapPalette rewrites,
// the light-level palette and the missing-chunk image derived from it, and the palette
// generation that tells stored chunk images when the colours have changed.
#ifndef GELVANE_PALETTE_H
#define GELVANE_PALETTE_H

#include "render/block_table.h"

#include <cstdint>

constexpr int LIGHT_LEVEL_COUNT = 16;
constexpr int CHUNK_IMAGE_BYTES = 16 * 16 * 4; // 16 x 16 pixels, bytes R, G, B, A

// The live block table, built-in rows at start; SetMapPalette rewrites colours and
// alphas, names and flags never change; lives for the process.
extern BlockInfo BlockTable[BLOCK_TABLE_SIZE];

// Colour 0x00RRGGBB of block id at light level 0 to 15; written by BuildLightPalette
// from BlockTable; lives for the process.
extern uint32_t LightPalette[BLOCK_TYPE_COUNT][LIGHT_LEVEL_COUNT];

// The grey checkerboard drawn for chunks that cannot be read, in chunk image layout;
// written by BuildLightPalette; lives for the process.
extern uint8_t MissingChunkImage[CHUNK_IMAGE_BYTES];

// Advanced (wrapping) by every SetMapPalette; 0 at start; stamped on every chunk image.
extern uint16_t PaletteGeneration;

// Whether BuildLightPalette has run; set by it, never cleared.
extern bool LightPaletteBuilt;

// Rebuilds LightPalette and MissingChunkImage from BlockTable and sets LightPaletteBuilt.
void BuildLightPalette();

#endif
