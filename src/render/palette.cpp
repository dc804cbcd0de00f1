#include "render/palette.h"

#include "library_state.h"
#include "render/block_kinds.h"

#include <algorithm>

constinit BlockInfo (&BlockTable)[BLOCK_TABLE_SIZE] = Library.palette.blockTable;
constinit uint32_t (&LightPalette)[BLOCK_TYPE_COUNT][LIGHT_LEVEL_COUNT] =
    Library.palette.lightPalette;

namespace
{

// The word 0xRRGGBBAA that stands for a row in a colour scheme, as the Standard scheme
// writes it: each channel divided by the alpha.
uint32_t SchemeWordOf(const BlockInfo &row)
{
    if (row.alpha == 0.0)
        return 0;
    const auto channel = [&](int shift) {
        return uint32_t(double((row.color >> shift) & 0xff) / row.alpha) & 0xff;
    };
    return channel(16) << 24 | channel(8) << 16 | channel(0) << 8 |
           (uint32_t(row.alpha * 255.0) & 0xff);
}

// The row that SetMapPalette makes of word.
BlockInfo RowOfWord(const BlockInfo &row, uint32_t word)
{
    const int r = int(word >> 24);
    const int g = int((word >> 16) & 0xff);
    const int b = int((word >> 8) & 0xff);
    const double a = double(word & 0xff) / 255.0;
    BlockInfo out = row;
    out.color = uint32_t(r * a) << 16 | uint32_t(g * a) << 8 | uint32_t(b * a);
    out.alpha = a;
    return out;
}

// Whether row of id has the built-in colour, as the built-in table holds it or as the
// built-in row's scheme word gives it back.
bool KeepsBuiltinColor(const BlockInfo &row, int id)
{
    const BlockInfo &builtin = DefaultBlockTable[id];
    const BlockInfo scheme = RowOfWord(builtin, SchemeWordOf(builtin));
    return (row.color == builtin.color && row.alpha == builtin.alpha) ||
           (row.color == scheme.color && row.alpha == scheme.alpha);
}

// Fills the missing-chunk image with 4 x 4 squares of two greys, the lighter one at the
// top left, all with alpha 128.
void BuildMissingChunkImage(uint8_t *image)
{
    for (int j = 0; j < 16; j++) {
        for (int i = 0; i < 16; i++) {
            const uint8_t c = (i / 4) % 2 == (j / 4) % 2 ? 150 : 140;
            uint8_t *pixel = image + (j * 16 + i) * 4;
            pixel[0] = c;
            pixel[1] = c;
            pixel[2] = c;
            pixel[3] = 128;
        }
    }
}

} // namespace

void BuildLightPalette()
{
    PaletteState &palette = Library.palette;
    palette.built = true;
    for (int id = 0; id < BLOCK_TYPE_COUNT; id++) {
        for (int level = 0; level < LIGHT_LEVEL_COUNT; level++)
            palette.lightPalette[id][level] = LightColorAt(palette.blockTable[id].color, level);
        palette.kindBits[id] =
            KeepsBuiltinColor(palette.blockTable[id], id) ? BlockKindBits(id) : 0;
    }
    BuildMissingChunkImage(palette.missingChunkImage);
}

// The generation moves on every call, even one that changes no row, so every stored
// chunk image is drawn again. Words beyond the 256 rows are ignored, and a null colors
// pointer changes no row.
void SetPaletteWords(const unsigned int *colors, int count)
{
    PaletteState &palette = Library.palette;
    palette.generation = uint16_t(palette.generation + 1);
    const int rows = colors ? std::min(count, BLOCK_TABLE_SIZE) : 0;
    for (int i = 0; i < rows; i++)
        palette.blockTable[i] = RowOfWord(palette.blockTable[i], colors[i]);
    BuildLightPalette();
}
