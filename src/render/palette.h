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
    // The live block table, the built-in rows 0 to 255 at start and the rows from 256 on
    // once ResetWideRows has run; SetMapPalette rewrites the colours and alphas of rows 0 to
    // 255, GvSetRowColors those of the rest; names and flags change only with the world's
    // mod rows.
    BlockInfo blockTable[BLOCK_ROW_COUNT] = {
#define BLOCK_ROW(name, color, alpha, flags) {name, color, alpha, flags},
#include "render/builtin_blocks.inc"
#undef BLOCK_ROW
    };
    // Colour 0x00RRGGBB of block id at light level 0 to 15; written by BuildLightPalette
    // from blockTable, 0 for rows of alpha 0.
    uint32_t lightPalette[BLOCK_ROW_COUNT][LIGHT_LEVEL_COUNT];
    // The grey checkerboard drawn for chunks that cannot be read, in chunk image layout;
    // written by BuildLightPalette.
    uint8_t missingChunkImage[CHUNK_IMAGE_BYTES];
    // The KIND_ bits of each id whose row still has its built-in colour: a scheme colour of
    // its own wins over kinds and tints. Written by BuildLightPalette.
    // Rows from 256 on have none. Written by BuildLightPalette.
    uint8_t kindBits[BLOCK_ROW_COUNT];
    // What a scan does with a block of each row: 0 skips it, 1 blends it, 2 ends the scan
    // on it, as alpha 0, between and 1 say. Written by BuildLightPalette.
    uint8_t wideClass[BLOCK_ROW_COUNT];
    uint16_t generation; // advanced (wrapping) by every colour change; stamped on images
    bool built;          // whether BuildLightPalette has run; never cleared
    bool wideRowsSet;    // whether ResetWideRows has run; never cleared
    // Rows from 256 on whose colours changed since the last BuildLightPalette, staleFirst
    // to staleEnd - 1 (none when staleFirst >= staleEnd); written by ResetWideRows and
    // GvSetRowColors, emptied by BuildLightPalette.
    int staleFirst, staleEnd;
};

// Library.palette's two tables under their own names, for code that reads the colours
// without the rest of the state.
extern BlockInfo (&BlockTable)[BLOCK_ROW_COUNT];
extern uint32_t (&LightPalette)[BLOCK_ROW_COUNT][LIGHT_LEVEL_COUNT];

// The built-in row of block id 0 to BLOCK_ROW_COUNT - 1: the built-in table's below 256,
// a mod block of the world's registry (opaque, a colour of its own, named when registered)
// to 4095, a block that came after 1.12 from 4096 on (no name, alpha 0 past the last).
BlockInfo BuiltinRow(int id);

// Gives rows first to end - 1, each at least 256, their built-in rows.
void ResetWideRows(int first, int end);

// Colour 0x00RRGGBB (multiplied by alpha) at a light level: the luma scaled by the level,
// the chroma kept, so that level 15 gives back color.
inline uint32_t LightColorAt(uint32_t color, int level)
{
    const double r = double((color >> 16) & 0xff);
    const double g = double((color >> 8) & 0xff);
    const double b = double(color & 0xff);
    const double y = (0.587 * g + 0.299 * r) + 0.114 * b;
    const double cb = (b - y) * 0.565;
    const double cr = (r - y) * 0.713;
    const double step = y / 15.0;
    // Each product in a statement of its own, so that no compiler fuses it with the sum
    // after it and the colours stay the same on every processor.
    const double r0 = 1.403 * cr;
    const double g1 = 0.344 * cb;
    const double g2 = 0.714 * cr;
    const double b0 = 1.77 * cb;
    const double m = level * step;
    const auto clamp = [](double v) { return v >= 255.0 ? 255u : v <= 0.0 ? 0u : uint32_t(v); };
    return clamp(r0 + m) << 16 | clamp((m - g1) - g2) << 8 | clamp(m + b0);
}

// Rebuilds the light palette, the kind bits and the missing-chunk image from the block table.
void BuildLightPalette();

// SetMapPalette's work: count words 0xRRGGBBAA into rows 0 to 255 of the block table,
// the built-in rows from 256 on, then a new generation and palette.
void SetPaletteWords(const unsigned int *colors, int count);

// GvSetRowColors's work: count words into rows first on, each row at least 256 and below
// BLOCK_ROW_COUNT (others ignored), then a new generation and palette.
void SetRowWords(int first, const unsigned int *colors, int count);

// The word 0xRRGGBBAA that stands for a row in a colour scheme, as the Standard scheme
// writes it: each channel divided by the alpha.
uint32_t SchemeWordOf(const BlockInfo &row);

#endif
