#include "render/palette.h"

#include "library_state.h"

#include <algorithm>

constinit BlockInfo (&BlockTable)[BLOCK_TABLE_SIZE] = Library.palette.blockTable;
constinit uint32_t (&LightPalette)[BLOCK_TYPE_COUNT][LIGHT_LEVEL_COUNT] =
    Library.palette.lightPalette;

namespace
{

// Limits a channel to 0..255 and truncates it toward zero.
uint32_t ClampChannel(double v)
{
    if (v >= 255.0)
        return 255;
    if (v <= 0.0)
        return 0;
    return uint32_t(v);
}

// Converts each colour to luma and chroma once and scales only the luma with the light
// level, so level 15 gives back the block colour and lower levels darken it while the
// chroma offsets stay fixed.
void BuildLightRow(PaletteState &palette, int id)
{
    const uint32_t color = palette.blockTable[id].color;
    const double r = double((color >> 16) & 0xff);
    const double g = double((color >> 8) & 0xff);
    const double b = double(color & 0xff);

    const double y = (0.587 * g + 0.299 * r) + 0.114 * b;
    const double cb = (b - y) * 0.565;
    const double cr = (r - y) * 0.713;
    const double step = y / 15.0;
    const double r0 = 1.403 * cr;
    const double g1 = 0.344 * cb;
    const double g2 = 0.714 * cr;
    const double b0 = 1.77 * cb;

    for (int level = 0; level < LIGHT_LEVEL_COUNT; level++) {
        const double m = level * step;
        const uint32_t red = ClampChannel(r0 + m);
        const uint32_t green = ClampChannel((m - g1) - g2);
        const uint32_t blue = ClampChannel(m + b0);
        palette.lightPalette[id][level] = red << 16 | green << 8 | blue;
    }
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
    for (int id = 0; id < BLOCK_TYPE_COUNT; id++)
        BuildLightRow(palette, id);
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
    for (int i = 0; i < rows; i++) {
        const uint32_t word = colors[i];
        const int r = int(word >> 24);
        const int g = int((word >> 16) & 0xff);
        const int b = int((word >> 8) & 0xff);
        const double a = double(word & 0xff) / 255.0;
        palette.blockTable[i].color =
            uint32_t(r * a) << 16 | uint32_t(g * a) << 8 | uint32_t(b * a);
        palette.blockTable[i].alpha = a;
    }
    BuildLightPalette();
}
