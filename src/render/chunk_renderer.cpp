#include "render/chunk_renderer.h"

#include "render/column_tops.h"
#include "render/plain_scan.h"
#include "render/render_rules.h"
#include "world/prefetch.h"

#include <algorithm>
#include <cstring>

namespace
{

// Asks for the layers below the lowest column top, which the scans of water and other
// translucent columns walk down through, all at once instead of one miss per layer.
void PrefetchBelowTops(const ChunkData *chunk, const int16_t (&tops)[CHUNK_COLUMN_COUNT])
{
    constexpr int layers = 24; // enough for the floor of most seas
    int lowest = CHUNK_SECTION_COUNT * 16;
    for (int c = 0; c < CHUNK_COLUMN_COUNT; c++)
        lowest = std::min<int>(lowest, tops[c]);
    for (int y = lowest - 1; y >= 0 && y >= lowest - layers; y--)
        PrefetchLayer(chunk, y);
}

// StoreUnshaded of an opaque top at y of colour c (0x00RRGGBB), which needs neither the
// channels apart nor a test of the height.
void StoreOpaqueTop(ChunkData *chunk, int column, uint32_t c, int y, int bottomY)
{
    const uint32_t pixel = (c >> 16 & 0xff) | (c & 0xff00) | (c & 0xff) << 16 | 0xffu << 24;
    memcpy(chunk->image + column * 4, &pixel, sizeof pixel);
    chunk->heightMap[column] = int16_t(y + bottomY);
}

// Draws every column from its top, whose ids come as Id: a byte for a chunk whose ids all
// fit one, so that its classes are looked up without a test of the id. Shaded as
// ShadesColumns says, so that a render without shading stores each pixel in place.
template <bool Shaded, typename Id>
void RenderColumns(ChunkData *chunk, const int16_t *westHeights, const RenderOptions &opt,
                   PlainTables *plain, const int16_t (&tops)[CHUNK_COLUMN_COUNT],
                   const Id (&topIds)[CHUNK_COLUMN_COUNT])
{
    // Rows run west to east because each column is shaded against the one before it.
    for (int z = 0; z < 16; z++) {
        int prevHeight = westHeights ? WestHeight(westHeights[z * 16 + 15], opt) : -1;
        for (int x = 0; x < 16; x++) {
            const int c = z * 16 + x, top = tops[c], id = topIds[c];
            ColumnColor col;
            if (!plain) {
                col = ScanColumn(chunk, x, z, prevHeight, top, opt);
            } else if (PlainClass(*plain, id) == BLOCK_OPAQUE) {
                // Most often: the top ends the scan.
                const int westHeight = prevHeight == -1 ? top : prevHeight;
                if constexpr (!Shaded) {
                    StoreOpaqueTop(chunk, c, PlainOpaqueColor(id, westHeight, top), top,
                                   opt.bottomY);
                    prevHeight = top;
                    continue;
                }
                col = PlainOpaque(id, westHeight, top);
            } else {
                col = ScanPlain<sizeof(Id) != 1>(chunk, x, z, prevHeight, top, id, *plain, opt);
            }
            prevHeight = Shaded ? StoreColumn(chunk, x, z, col, opt)
                                : StoreUnshaded(chunk, c, col, opt.bottomY);
        }
    }
}

} // namespace

void RenderChunk(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                 bool seedSelected)
{
    const RenderOptions opt = OptionsOf(chunk, depth, flags, seedSelected);
    PlainTables tables;
    PlainTables *plain = PlainTablesFor(opt, tables);
    // The image and height map are written column by column; asked for now, their lines
    // arrive while the tops are found instead of holding up the stores.
    for (size_t line = 0; line < sizeof chunk->image; line += 64)
        PrefetchWrite(chunk->image + line);
    for (size_t line = 0; line < sizeof chunk->heightMap; line += 64)
        PrefetchWrite(reinterpret_cast<uint8_t *>(chunk->heightMap) + line);
    int16_t tops[CHUNK_COLUMN_COUNT];
    const auto render = [&](const auto &topIds) {
        PrefetchBelowTops(chunk, tops);
        if (ShadesColumns(opt))
            RenderColumns<true>(chunk, westHeights, opt, plain, tops, topIds);
        else
            RenderColumns<false>(chunk, westHeights, opt, plain, tops, topIds);
    };
    if (chunk->widePlanes == 0) {
        uint8_t topIds[CHUNK_COLUMN_COUNT];
        FindColumnTops(chunk, opt.depth, tops, topIds);
        render(topIds);
    } else {
        uint16_t topIds[CHUNK_COLUMN_COUNT];
        FindWideColumnTops(chunk, opt.depth, tops, topIds);
        render(topIds);
    }
}

// Where a scan stops does not depend on the column to the west, which only shifts light
// levels; so the neighbour reaches no further than column 0 of each row.
void RenderWestColumn(ChunkData *chunk, const int16_t *westHeights, int depth, uint32_t flags,
                      bool seedSelected)
{
    const RenderOptions opt = OptionsOf(chunk, depth, flags, seedSelected);
    PlainTables tables;
    PlainTables *plain = PlainTablesFor(opt, tables);
    const int top = opt.depth;
    for (int z = 0; z < 16; z++) { // 16 columns: a scan from the depth costs less than the tops
        const int column = z * 16;
        const int id = ChunkBlock(chunk, top * CHUNK_COLUMN_COUNT + column);
        const int prevHeight = westHeights ? WestHeight(westHeights[column + 15], opt) : -1;
        const ColumnColor col =
            !plain              ? ScanColumn(chunk, 0, z, prevHeight, top, opt)
            : chunk->widePlanes ? ScanPlain<true>(chunk, 0, z, prevHeight, top, id, *plain, opt)
                                : ScanPlain<false>(chunk, 0, z, prevHeight, top, id, *plain, opt);
        StoreColumn(chunk, 0, z, col, opt);
    }
}
