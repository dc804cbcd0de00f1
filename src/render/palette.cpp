#include "render/palette.h"

#include "library_state.h"
#include "render/block_kinds.h"
#include "render/block_states.h"
#include "render/mod_rows.h"
#include "world/mod_blocks.h"

#include <algorithm>

constinit BlockInfo (&BlockTable)[BLOCK_ROW_COUNT] = Library.palette.blockTable;
constinit uint32_t (&LightPalette)[BLOCK_ROW_COUNT][LIGHT_LEVEL_COUNT] =
    Library.palette.lightPalette;

static_assert(BLOCK_ROW_COUNT <= GV_BLOCK_ROWS && BLOCK_ROW_COUNT == BLOCK_ID_LIMIT);
static_assert(BLOCK_ROW_COUNT == FIRST_MODERN_BLOCK_ID + MODERN_BLOCK_COUNT, "a row per id");
static_assert(FIRST_MOD_BLOCK_ID == BLOCK_TABLE_SIZE && MOD_BLOCK_LIMIT == FIRST_MODERN_BLOCK_ID);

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

BlockInfo BuiltinRow(int id)
{
    if (id < BLOCK_TABLE_SIZE)
        return DefaultBlockTable[id];
    if (id < MOD_BLOCK_LIMIT) {
        return {ModRowName(id), ModRowColor(id), 1.0, 0};
    }
    return ModernBlockRow(id);
}

namespace
{

// Marks rows first to end - 1 for the next BuildLightPalette.
void MarkStale(int first, int end)
{
    PaletteState &palette = Library.palette;
    if (palette.staleFirst >= palette.staleEnd) {
        palette.staleFirst = first;
        palette.staleEnd = end;
    } else {
        palette.staleFirst = std::min(palette.staleFirst, first);
        palette.staleEnd = std::max(palette.staleEnd, end);
    }
}

} // namespace

// Only the rows that change are marked, so that a SetMapPalette, which puts back rows from
// 256 on that most often already hold their built-in colours, rebuilds rows 0 to 255 alone.
void ResetWideRows(int first, int end)
{
    for (int id = first; id < end; id++) {
        BlockInfo &row = Library.palette.blockTable[id];
        const BlockInfo builtin = BuiltinRow(id);
        if (row.name != builtin.name || row.color != builtin.color || row.alpha != builtin.alpha ||
            row.flags != builtin.flags) {
            row = builtin;
            MarkStale(id, id + 1);
        }
    }
    Library.palette.wideRowsSet = true;
}

namespace
{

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

// Rows from 256 on are built again only where they changed since the last build, and rows
// of alpha 0 are never drawn, so only the rows in use cost a light palette.
void BuildLightPalette()
{
    PaletteState &palette = Library.palette;
    palette.built = true;
    if (!palette.wideRowsSet)
        ResetWideRows(BLOCK_TABLE_SIZE, BLOCK_ROW_COUNT);
    const auto build = [&](int id) {
        const BlockInfo &row = palette.blockTable[id];
        for (int level = 0; level < LIGHT_LEVEL_COUNT; level++)
            palette.lightPalette[id][level] =
                id < BLOCK_TABLE_SIZE || row.alpha != 0.0 ? LightColorAt(row.color, level) : 0;
        palette.kindBits[id] =
            id < BLOCK_TABLE_SIZE && KeepsBuiltinColor(row, id) ? BlockKindBits(id) : 0;
        palette.wideClass[id] = uint8_t((row.alpha != 0.0) + (row.alpha == 1.0));
    };
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++)
        build(id);
    for (int id = std::max(palette.staleFirst, BLOCK_TABLE_SIZE); id < palette.staleEnd; id++)
        build(id);
    palette.staleFirst = palette.staleEnd = 0;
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
    ResetWideRows(BLOCK_TABLE_SIZE, BLOCK_ROW_COUNT);
    BuildLightPalette();
}

void SetRowWords(int first, const unsigned int *colors, int count)
{
    PaletteState &palette = Library.palette;
    if (!palette.wideRowsSet)
        ResetWideRows(BLOCK_TABLE_SIZE, BLOCK_ROW_COUNT);
    palette.generation = uint16_t(palette.generation + 1);
    // Only the words of rows in range are read.
    const int64_t from = std::max<int64_t>(0, int64_t(BLOCK_TABLE_SIZE) - first);
    const int64_t to = colors ? std::min<int64_t>(count, int64_t(BLOCK_ROW_COUNT) - first) : 0;
    for (int64_t i = from; i < to; i++)
        palette.blockTable[first + i] = RowOfWord(palette.blockTable[first + i], colors[i]);
    if (from < to)
        MarkStale(int(first + from), int(first + to));
    if (from < to && first + from < MOD_BLOCK_LIMIT)
        NoteModRowsSet();
    BuildLightPalette();
}
